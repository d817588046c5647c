// A window manager on the tests' X server, for the tests of one suite:
// openbox (a reparenting manager, as on a desktop) or the tests' own
// holding-wm (one that never lets go of a window). Its files go to the
// test's own home folders; it is ended with the run (or when this goes).
#pragma once

#include "suite/testing/SpinUntil.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace suite {

class WindowManagerRun {
public:
    static QString Openbox() { return QStringLiteral("openbox"); }
    static QString HoldingWm() { return qEnvironmentVariable("SUITE_BIN_DIR") + QStringLiteral("/holding-wm"); }

    void Start(const QString &program, const QStringList &args = {})
    {
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::ForwardedChannels);
        m_process->start(program, program == Openbox() ? QStringList{QStringLiteral("--sm-disable")} + args : args);
    }
    void Stop()
    {
        if (!m_process)
            return;
        m_process->terminate();
        if (!m_process->waitForFinished(10000))
            m_process->kill();
        m_process->waitForFinished(10000);
        m_process.reset();
    }
    // Started, and managing the screen once it names itself on the root
    // window; else false with the reason.
    bool WaitManaging(QString *why)
    {
        if (!m_process || !m_process->waitForStarted(10000)) {
            *why = QStringLiteral("%1 did not start (bash scripts/setup.sh installs openbox): %2")
                       .arg(m_process ? m_process->program() : QStringLiteral("no manager"),
                            m_process ? m_process->errorString() : QString());
            return false;
        }
        const bool managing = SpinUntil([this] { return NamedOnRoot() || m_process->state() != QProcess::Running; }) &&
                              m_process->state() == QProcess::Running;
        if (!managing)
            *why = QStringLiteral("%1 does not manage the screen").arg(m_process->program());
        return managing;
    }
    ~WindowManagerRun() { Stop(); }

private:
    // _NET_SUPPORTING_WM_CHECK on the root window names a window that exists
    // (a manager gone before may have left the name).
    static bool NamedOnRoot()
    {
        std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> c(xcb_connect(nullptr, nullptr), &xcb_disconnect);
        if (xcb_connection_has_error(c.get()))
            return false;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data->root;
        const char name[] = "_NET_SUPPORTING_WM_CHECK";
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(c.get(), xcb_intern_atom(c.get(), 0, sizeof name - 1, name), nullptr), &std::free);
        if (!atom)
            return false;
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
            xcb_get_property_reply(c.get(), xcb_get_property(c.get(), 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1),
                                   nullptr),
            &std::free);
        if (!property || xcb_get_property_value_length(property.get()) != 4)
            return false;
        const auto named = *static_cast<const xcb_window_t *>(xcb_get_property_value(property.get()));
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
            xcb_get_geometry_reply(c.get(), xcb_get_geometry(c.get(), named), nullptr), &std::free);
        return geometry != nullptr;
    }

    std::unique_ptr<QProcess> m_process;
};

} // namespace suite
