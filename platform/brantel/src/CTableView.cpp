/*
 * Read-only, single-row-selection table with a CHeaderView on top, no row header or grid, and rows
 * sized to their contents.
 */
#include "brantel/CTableView.h"

#include "brantel/CHeaderView.h"

namespace Brantel {

CTableView::CTableView(QWidget *parent) : QTableView(parent), m_pHeader(new CHeaderView(Qt::Horizontal, this))
{
    setHorizontalHeader(m_pHeader);
    m_pHeader->setStretchLastSection(true);
    // Rows take the style's item height.
    verticalHeader()->hide();
    // A minimum of 1 lets ResizeToContents shrink rows below the default minimum section size.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    // With NoFocus, no focus rectangle is drawn on the current cell.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

} // namespace Brantel
