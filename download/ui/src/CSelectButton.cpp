/*
 * A checkable button, exclusive among its siblings, that hints a size 32 wide and 80 high.
 */
#include "download/ui/CSelectButton.h"

CSelectButton::CSelectButton(QWidget *parent) : Pellix::CPushButton(parent)
{
    setCheckable(true);
    setAutoExclusive(true);
}

QSize CSelectButton::sizeHint() const
{
    return QSize(32, 80);
}
