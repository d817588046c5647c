#pragma once

#include "pellix/PellixExport.h"

#include <QWidgetItem>

namespace Pellix {

// Layout item that centres its widget on the parent widget's centre rather
// than on its own cell (titles that stay centred beside side widgets).
class PELLIX_EXPORT CWidgetItem : public QWidgetItem {
public:
    CWidgetItem(QWidget* widget, Qt::Alignment alignment);

    void setGeometry(const QRect& rect) override;

private:
    Qt::Alignment m_eAlignment;
};

}  // namespace Pellix
