#include "download/ui/CSkinHelper.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

int g_compositorForTest = -1;

// The freedesktop rule: a compositing manager owns the selection
// "_NET_WM_CM_S<screen>" of the screen it composites.
bool X11CompositorRunning()
{
    int screen = 0;
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> c(xcb_connect(nullptr, &screen), xcb_disconnect);
    if (!c || xcb_connection_has_error(c.get()))
        return false;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    std::unique_ptr<xcb_intern_atom_reply_t, void (*)(void *)> atom(
        xcb_intern_atom_reply(c.get(), xcb_intern_atom(c.get(), 0, uint16_t(name.size()), name.constData()), nullptr),
        std::free);
    if (!atom)
        return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, void (*)(void *)> owner(
        xcb_get_selection_owner_reply(c.get(), xcb_get_selection_owner(c.get(), atom->atom), nullptr), std::free);
    return owner && owner->owner != XCB_NONE;
}

} // namespace

void CSkinHelper::SetCompositorForTest(int running)
{
    g_compositorForTest = running;
}

bool CSkinHelper::CompositorRunning() const
{
    if (g_compositorForTest >= 0)
        return g_compositorForTest == 1;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return X11CompositorRunning();
    // Wayland composites always; offscreen and the like show no desktop.
    return platform.startsWith(QLatin1String("wayland"));
}

CSkinHelper *CSkinHelper::instance()
{
    static CSkinHelper helper;
    return &helper;
}

QString CSkinHelper::GetSkinName() const
{
    return m_strSkinName;
}

QColor CSkinHelper::GetColor(const QString &group, const QString &key) const
{
    // No colour settings are ever opened: the lookup key "group/key" has
    // nothing to answer from.
    Q_UNUSED(group)
    Q_UNUSED(key)
    return QColor(QStringLiteral("#ffffff"));
}
