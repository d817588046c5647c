/*
 * Turns off the base tree's root decoration, grid lines and header once, at construction.
 */
#include "CComboBoxTreeView.h"

namespace Pellix {

CComboBoxTreeView::CComboBoxTreeView(QWidget* parent) : CTreeView(parent)
{
    setRootIsDecorated(false);
    ShowGridLine(false);
    setHeaderHidden(true);
}

}  // namespace Pellix
