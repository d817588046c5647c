// A read-only list table: whole-row selection, no grid, no row numbers, the
// last column stretched, rows as high as the style's item height
// ("Brantel--CTableView::item{height:30px;}") and a CHeaderView on top.
#pragma once

#include <QTableView>

namespace Brantel {

class CHeaderView;

class CTableView : public QTableView {
    Q_OBJECT
public:
    explicit CTableView(QWidget *parent = nullptr);

    CHeaderView *Header() const { return m_pHeader; }

private:
    CHeaderView *m_pHeader;
};

} // namespace Brantel
