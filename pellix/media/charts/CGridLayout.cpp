/*
 * Places each appended widget in the next column of its fixed row, with no margins and 6 px
 * horizontal spacing.
 */
#include "CGridLayout.h"

namespace Pellix {

CGridLayout::CGridLayout(QWidget* parent) : QGridLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setHorizontalSpacing(6);
}

CGridLayout::~CGridLayout() = default;

void CGridLayout::AppendWidget(QWidget* widget)
{
    addWidget(widget, m_iRow, m_iNextColumn);
    ++m_iNextColumn;
}

}  // namespace Pellix
