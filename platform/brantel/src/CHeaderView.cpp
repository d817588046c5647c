/*
 * A header that cannot be clicked or highlighted, with captions left-aligned and centred
 * vertically.
 */
#include "brantel/CHeaderView.h"

namespace Brantel {

CHeaderView::CHeaderView(Qt::Orientation orientation, QWidget *parent) : QHeaderView(orientation, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace Brantel
