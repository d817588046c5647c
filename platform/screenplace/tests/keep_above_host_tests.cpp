// The windows a program opens while another program's window holds its own:
// each kind a manager frames is made transient (WM_TRANSIENT_FOR) for the
// holder's top-level window, as the X server reads it after the show. The
// manager is faked: WM_STATE on the windows it would manage.
#include "screenplace/CKeepAboveHost.h"

#include "suite/testing/ForeignXHost.h"
#include "suite/testing/SpinUntil.h"
#include "suite/XcbReply.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

using suite::Reply;
using suite::XcbReply;

// The test's own look at the X server, and the manager's mark it fakes.
class XLook {
public:
    // Opens a connection of its own to DISPLAY; the unique_ptr's deleter closes it. WM_STATE is
    // interned here, once for each fixture.
    XLook() : m_c(xcb_connect(nullptr, nullptr), &xcb_disconnect)
    {
        const char name[] = "WM_STATE";
        auto atom =
            Reply(xcb_intern_atom_reply(m_c.get(), xcb_intern_atom(m_c.get(), 0, sizeof name - 1, name), nullptr));
        m_wmState = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    // A window another connection made may reach the server after this.
    ::testing::AssertionResult MarkManaged(WId window)
    {
        // Polls until the geometry of the window can be read, because the window was created on
        // another connection.
        if (!suite::SpinUntil([&] { return Exists(window); }))
            return ::testing::AssertionFailure() << "no window 0x" << QString::number(window, 16).toStdString();
        // A WM_STATE value is two words, a state and an icon window; state 1 (normal) is nonzero,
        // which is what IsManaged checks for.
        const uint32_t normal[2] = {1, 0};
        xcb_change_property(m_c.get(), XCB_PROP_MODE_REPLACE, xcb_window_t(window), m_wmState, m_wmState, 32, 2,
                            normal);
        // Makes sure the property is on the server before the code under test asks for it.
        Sync();
        return ::testing::AssertionSuccess();
    }
    WId TransientFor(WId window)
    {
        auto p = Reply(xcb_get_property_reply(
            m_c.get(),
            xcb_get_property(m_c.get(), 0, xcb_window_t(window), XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
            nullptr));
        // A missing property, or one that is not exactly one 32-bit window, gives 0, which no real
        // parent equals.
        if (!p || xcb_get_property_value_length(p.get()) != 4)
            return 0;
        return *static_cast<const xcb_window_t *>(xcb_get_property_value(p.get()));
    }
    // Starts a showing from no parent at all.
    void Forget(WId window)
    {
        // Without this, a value left over from the first showing would pass the check on the
        // second showing.
        xcb_delete_property(m_c.get(), xcb_window_t(window), XCB_ATOM_WM_TRANSIENT_FOR);
        Sync();
    }
    bool Exists(WId window)
    {
        // A geometry request for a window that does not exist gets a null reply, so this gives
        // false.
        return Reply(xcb_get_geometry_reply(m_c.get(), xcb_get_geometry(m_c.get(), xcb_window_t(window)), nullptr)) !=
               nullptr;
    }

private:
    // Done on the server before anything another connection asks after.
    void Sync() { std::free(xcb_get_input_focus_reply(m_c.get(), xcb_get_input_focus(m_c.get()), nullptr)); }

    // The test's own connection, apart from Qt's and the host's.
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> m_c;
    xcb_atom_t m_wmState = XCB_ATOM_NONE;
};

// The program's window, taken into a host's window that a manager manages.
class KeptAboveTheHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(m_host.IsValid());
        // The host's window gets the mark a manager would set, before the program is put inside
        // it.
        ASSERT_TRUE(m_x.MarkManaged(m_host.Window()));
        m_program.setWindowFlags(Qt::FramelessWindowHint);
        m_program.setGeometry(0, 0, 400, 300);
        m_program.show();
        // The program's window must be mapped and exposed before the host reparents it.
        ASSERT_TRUE(suite::SpinUntil([&] { return m_program.windowHandle()->isExposed(); }));
        m_host.Embed(m_program.winId(), QPoint(10, 10));
        // Embedding happens on the host's own connection, so the test polls until the host reports
        // the window inside it.
        ASSERT_TRUE(suite::SpinUntil([&] { return m_host.Holds(m_program.winId()); }));
    }
    // Shown, until the X server holds `parent` as its WM_TRANSIENT_FOR (Qt
    // and the keeper write it on connections of their own).
    ::testing::AssertionResult ShownStandingOn(QWidget &window, WId parent)
    {
        // WM_TRANSIENT_FOR arrives asynchronously from other connections, so the test polls rather
        // than reading it once.
        window.show();
        if (suite::SpinUntil([&] { return m_x.TransientFor(window.winId()) == parent; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "WM_TRANSIENT_FOR 0x" << Hex(m_x.TransientFor(window.winId())) << ", not 0x" << Hex(parent);
    }
    static std::string Hex(WId id) { return QString::number(id, 16).toStdString(); }

    // Members are built in this order and destroyed in reverse, so the program's window goes
    // before the host's and the test's connection goes last.
    XLook m_x;
    suite::ForeignXHost m_host{QRect(50, 50, 600, 450)};
    QWidget m_program;
};

// Each kind is shown twice, with the property deleted in between, so the second showing proves the
// parent is written again rather than left over.
TEST_F(KeptAboveTheHost, EachKindOfWindowAManagerFramesStandsOnTheHost)
{
    screenplace::CKeepAboveHost keeper(m_program);
    QDialog ownDialog(&m_program);
    QWidget parentless(nullptr, Qt::Dialog);
    QWidget panel(nullptr, Qt::Window | Qt::FramelessWindowHint);
    QWidget notice(nullptr, Qt::FramelessWindowHint | Qt::CoverWindow);
    QWidget tool(&m_program, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    QDialog windowModal(&m_program);
    windowModal.setWindowModality(Qt::WindowModal);
    const struct {
        const char *what;
        QWidget &window;
    } cases[] = {
        {"a dialog of the program's window", ownDialog},
        {"a dialog without parent", parentless},
        {"a plain frameless window", panel},
        {"a notice (cover window)", notice},
        {"a tool window that takes no focus", tool},
        {"a window-modal dialog", windowModal},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The first pass is the first show; the second pass checks a later show.
        for (int showing = 1; showing <= 2; ++showing) {
            SCOPED_TRACE(showing == 1 ? "shown" : "shown again");
            EXPECT_TRUE(ShownStandingOn(c.window, m_host.Window()));
            // Only the window-modal dialog is modal here; Qt's transientParent stays the program's
            // window even while the X property names the host.
            if (c.window.isModal()) {
                EXPECT_EQ(c.window.windowHandle()->transientParent(), m_program.windowHandle())
                    << "Qt blocks the window under a window-modal one through its parent";
            }
            c.window.hide();
            m_x.Forget(c.window.winId());
        }
    }
}

TEST_F(KeptAboveTheHost, AWindowStandingOnAnotherOfTheProgramsKeepsIt)
{
    screenplace::CKeepAboveHost keeper(m_program);
    QDialog settings(&m_program);
    EXPECT_TRUE(ShownStandingOn(settings, m_host.Window()));
    // Once settings carries the manager's mark, a dialog opened from it is expected to stand on
    // settings and not on the host.
    ASSERT_TRUE(m_x.MarkManaged(settings.winId()));
    QDialog chooser(&settings);
    EXPECT_TRUE(ShownStandingOn(chooser, settings.winId())) << "a dialog opened from the dialog";
    // No manager frames a pop-up menu: Qt's own choice stays.
    QMenu menu(&m_program);
    menu.addAction(QStringLiteral("下载录像"));
    EXPECT_TRUE(ShownStandingOn(menu, m_program.winId()));
}

// A managed full-screen window of the program takes the host's place as parent, and when it is
// hidden, windows that are already open are expected to go back to the host.
TEST_F(KeptAboveTheHost, WithAFullScreenWindowOfTheProgramThatOneIsTheParentUntilItGoes)
{
    screenplace::CKeepAboveHost keeper(m_program);
    QWidget area(nullptr, Qt::Window);
    area.showFullScreen();
    ASSERT_TRUE(suite::SpinUntil([&] { return area.windowHandle()->isExposed(); }));
    // The full-screen window is marked as managed only after it is exposed, because the mark needs
    // an existing native window.
    ASSERT_TRUE(m_x.MarkManaged(area.winId()));
    QDialog settings(&m_program);
    QWidget panel(nullptr, Qt::Window | Qt::FramelessWindowHint);
    EXPECT_TRUE(ShownStandingOn(settings, area.winId())) << "a dialog";
    EXPECT_TRUE(ShownStandingOn(panel, area.winId())) << "a plain window";
    // Hiding the full-screen window must move the open settings dialog and panel back onto the
    // host's window without showing them again.
    area.hide();
    for (QWidget *window : {static_cast<QWidget *>(&settings), &panel})
        EXPECT_TRUE(suite::SpinUntil([&] { return m_x.TransientFor(window->winId()) == m_host.Window(); }))
            << "an open window is not passed on to the host when the full-screen window goes: 0x"
            << Hex(m_x.TransientFor(window->winId()));
}

// The keeper follows a new host: the same dialog, shown after the program moves into a second
// host, must name that host.
TEST_F(KeptAboveTheHost, ShownAgainInAnotherHostItStandsOnThatOne)
{
    screenplace::CKeepAboveHost keeper(m_program);
    QDialog settings(&m_program);
    EXPECT_TRUE(ShownStandingOn(settings, m_host.Window()));
    settings.hide();
    // The second host sits at (200, 100), apart from the first at (50, 50), and the program is
    // embedded at (5, 5) inside it.
    suite::ForeignXHost second(QRect(200, 100, 600, 450));
    ASSERT_TRUE(m_x.MarkManaged(second.Window()));
    second.Embed(m_program.winId(), QPoint(5, 5));
    ASSERT_TRUE(suite::SpinUntil([&] { return second.Holds(m_program.winId()); }));
    EXPECT_TRUE(ShownStandingOn(settings, second.Window()));
}

// Checks that the keeper's effect ends with its scope, and that a program window with no host is
// its own dialog's parent.
TEST_F(KeptAboveTheHost, OutsideAHostOrWithoutTheKeeperQtsChoiceStays)
{
    QDialog settings(&m_program);
    {
        screenplace::CKeepAboveHost keeper(m_program);
        EXPECT_TRUE(ShownStandingOn(settings, m_host.Window()));
        settings.hide();
    }
    // Runs after the inner keeper was destroyed: destroying the keeper must leave the host's
    // window on the server.
    EXPECT_TRUE(m_x.Exists(m_host.Window())) << "the host's window went with the keeper";
    EXPECT_TRUE(ShownStandingOn(settings, m_program.winId())) << "without the keeper";
    settings.hide();

    // The program's window a top-level window of its own that a manager
    // manages: no host to stand on.
    QWidget alone;
    // A second top-level of the program, managed and not embedded, so it has no host above it.
    alone.setGeometry(0, 0, 300, 200);
    alone.show();
    ASSERT_TRUE(suite::SpinUntil([&] { return alone.windowHandle()->isExposed(); }));
    ASSERT_TRUE(m_x.MarkManaged(alone.winId()));
    // The outer `keeper` lives until the end of the test, apart from the one destroyed above.
    screenplace::CKeepAboveHost keeper(alone);
    QDialog own(&alone);
    EXPECT_TRUE(ShownStandingOn(own, alone.winId()));
}

} // namespace
