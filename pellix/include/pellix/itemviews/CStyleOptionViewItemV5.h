#pragma once

#include <QColor>
#include <QStyleOptionViewItem>

namespace Pellix {

// View option handed to the toolkit delegates: carries the view's grid settings.
class CStyleOptionViewItemV5 : public QStyleOptionViewItem {
public:
    enum { Version = 5 };

    CStyleOptionViewItemV5() { version = Version; }
    explicit CStyleOptionViewItemV5(const QStyleOptionViewItem& other) : QStyleOptionViewItem(other)
    {
        version = Version;
    }

    bool m_bShowGridLine = false;
    QColor m_colorGridLine;
};

}  // namespace Pellix
