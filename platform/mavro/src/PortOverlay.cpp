// The overlay switches and drawing of a port, and its decoding engine.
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

int Port::SetDecodeEngine(int engine)
{
    if (engine != 0 && engine != 1)
        return Fail(DAVO_ERR_PARA);
    m_hardwareEngine = engine == 1;
    return Ok();
}

} // namespace mavro
