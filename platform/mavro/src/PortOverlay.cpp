// The overlay switches and drawing of a port.
#include "Port.h"

namespace mavro {

int Port::SetRenderPrivate(int kind, bool on)
{
    m_overlays.Set(kind, on);
    return Ok();
}

void Port::DrawOverlays(QPainter *painter, const QSize &size)
{
    m_overlays.Draw(painter, size);
}

} // namespace mavro
