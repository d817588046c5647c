/*
 * Hides the dotted focus rectangle by returning early for PE_FrameFocusRect and hands every other
 * primitive to QProxyStyle unchanged.
 */
#include "download/engine/CCustomStyle.h"

void CCustomStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    if (element == PE_FrameFocusRect)
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}
