/*
 * A scroll bar whose style sheet, applied by each constructor, makes the bar 14 px thick with a 4
 * px handle and a vertical handle at least 8 px long.
 */
#include "pellix/foundation/CScrollBar.h"

namespace Pellix {

CScrollBar::CScrollBar(QWidget* parent) : QScrollBar(parent) { ApplyStyleSheet(); }

CScrollBar::CScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent)
{
    ApplyStyleSheet();
}

CScrollBar::~CScrollBar() = default;

void CScrollBar::ApplyStyleSheet()
{
    // %1 and %3 set the bar thickness and %2 and %4 the handle thickness, vertical first and then
    // horizontal.
    setStyleSheet(QStringLiteral("QScrollBar:vertical{width:%1px;}QScrollBar::handle:vertical{min-height:8px;}"
                                 "QScrollBar::handle:vertical{width:%2px;}QScrollBar:horizontal{height:%3px;}"
                                 "QScrollBar::handle:horizontal{height:%4px;}")
                      .arg(14)
                      .arg(4)
                      .arg(14)
                      .arg(4));
}

}  // namespace Pellix
