// The header of CTableView; Brantel--CHeaderView::section in style sheets.
#pragma once

#include <QHeaderView>

namespace Brantel {

class CHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit CHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);
};

} // namespace Brantel
