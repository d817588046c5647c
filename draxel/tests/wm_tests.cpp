// The control on a desktop with a reparenting window manager (openbox,
// started here on the test's X server): the program's window ends inside the
// control and mapped, also when the manager held it before the control took
// it (a program that mapped its window as a top-level one at once), and also
// under a manager that never lets go of it (holding-wm).
#include "CVorla.h"

#include "SpinUntil.h"
#include "suite/testing/BusyMachine.h"
#include "suite/testing/WindowManagerRun.h"
#include "suite/XcbReply.h"

#include <QApplication>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <xcb/xcb.h>

namespace {

using suite::Reply;
using suite::XcbReply;

// The test's own look at the X server, apart from Qt's connection.
class XLook {
public:
    XLook() : m_connection(xcb_connect(nullptr, nullptr), &xcb_disconnect)
    {
        if (!xcb_connection_has_error(m_connection.get()))
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection.get())).data->root;
    }
    bool Ok() const { return m_root != 0; }
    xcb_window_t Parent(xcb_window_t window) const
    {
        auto tree =
            Reply(xcb_query_tree_reply(m_connection.get(), xcb_query_tree(m_connection.get(), window), nullptr));
        return tree ? tree->parent : 0;
    }
    bool IsTopLevel(xcb_window_t window) const { return Parent(window) == m_root; }
    bool IsDescendant(xcb_window_t window, xcb_window_t ancestor) const
    {
        for (xcb_window_t at = Parent(window); at && at != m_root; at = Parent(at))
            if (at == ancestor)
                return true;
        return false;
    }
    bool IsViewable(xcb_window_t window) const
    {
        auto attributes = Reply(xcb_get_window_attributes_reply(
            m_connection.get(), xcb_get_window_attributes(m_connection.get(), window), nullptr));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

private:
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> m_connection;
    xcb_window_t m_root = 0;
};

// The control shown, and a program's window shown as a top-level one, which
// the manager frames.
class OnADesktop : public ::testing::Test {
protected:
    void ExpectManaging(suite::WindowManagerRun &wm)
    {
        ASSERT_TRUE(m_x.Ok()) << "no X display";
        QString why;
        ASSERT_TRUE(wm.WaitManaging(&why)) << why.toStdString();
    }
    void ShowControlAndAHeldWindow(CVorla &control, QWindow &held)
    {
        control.resize(640, 480);
        control.show();
        ASSERT_TRUE(SpinUntil([&] { return control.Container() != nullptr; }));
        held.resize(200, 100);
        held.show();
        const auto wid = xcb_window_t(held.winId());
        ASSERT_TRUE(SpinUntil([&] { return !m_x.IsTopLevel(wid) && m_x.IsViewable(wid); }))
            << "the manager did not take the window";
    }

    XLook m_x;
};

class UnderWindowManager : public OnADesktop {
protected:
    static void SetUpTestSuite() { s_wm.Start(suite::WindowManagerRun::Openbox()); }
    static void TearDownTestSuite() { s_wm.Stop(); }
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(ExpectManaging(s_wm)); }

    // The manager has had its say about what happened before once it has
    // framed a window shown after it (it takes the X server's notices in
    // order).
    bool ManagerCaughtUp()
    {
        QWindow probe;
        probe.resize(20, 20);
        probe.show();
        return SpinUntil([&] { return !m_x.IsTopLevel(xcb_window_t(probe.winId())); });
    }

    static suite::WindowManagerRun s_wm;
};
suite::WindowManagerRun UnderWindowManager::s_wm;

TEST_F(UnderWindowManager, TheProgramsOwnWindowEndsInsideTheControlAndMapped)
{
    CVorla control;
    control.resize(640, 480);
    control.show();
    ASSERT_TRUE(SpinUntil([&] { return control.Container() != nullptr; }));
    const auto program = xcb_window_t(control.Dispatcher().GetWinID(EXE_TYPE_PLAY));
    ASSERT_NE(program, 0u);
    EXPECT_TRUE(SpinUntil([&] { return m_x.IsDescendant(program, xcb_window_t(control.winId())); }));
    ASSERT_TRUE(ManagerCaughtUp());
    EXPECT_TRUE(m_x.IsDescendant(program, xcb_window_t(control.winId()))) << "the manager took it out again";
    EXPECT_TRUE(SpinUntil([&] { return m_x.IsViewable(program); }));
    control.OCX_Release();
}

TEST_F(UnderWindowManager, AWindowTheManagerHoldsIsTakenBackAndEndsInsideTheControl)
{
    CVorla control;
    QWindow held;
    ASSERT_NO_FATAL_FAILURE(ShowControlAndAHeldWindow(control, held));
    const auto wid = xcb_window_t(held.winId());

    control.SetChildWndParent(EXE_TYPE_PLAY, static_cast<int>(wid));
    ASSERT_TRUE(SpinUntil([&] { return m_x.IsDescendant(wid, xcb_window_t(control.winId())); }))
        << "the window is not inside the control";
    ASSERT_TRUE(ManagerCaughtUp());
    EXPECT_TRUE(m_x.IsDescendant(wid, xcb_window_t(control.winId()))) << "the manager took it out again";
    EXPECT_TRUE(SpinUntil([&] { return m_x.IsViewable(wid); })) << "inside, but not mapped";
    EXPECT_EQ(control.ContainerCount(), 1);
    control.OCX_Release();
}

// A manager that frames every window and never lets go of one (the test's
// own, holding-wm): the control waits for the release no longer than its
// bound and then takes the window all the same, so the host shows the
// program rather than an empty area.
class UnderAManagerThatNeverLetsGo : public OnADesktop {
protected:
    static void SetUpTestSuite() { s_wm.Start(suite::WindowManagerRun::HoldingWm()); }
    static void TearDownTestSuite() { s_wm.Stop(); }
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(ExpectManaging(s_wm)); }

    static suite::WindowManagerRun s_wm;
};
suite::WindowManagerRun UnderAManagerThatNeverLetsGo::s_wm;

TEST_F(UnderAManagerThatNeverLetsGo, AHeldWindowIsTakenOnceTheWaitsBoundHasPassed)
{
    CVorla control;
    QWindow held;
    ASSERT_NO_FATAL_FAILURE(ShowControlAndAHeldWindow(control, held));
    const auto wid = xcb_window_t(held.winId());

    control.SetChildWndParent(EXE_TYPE_PLAY, static_cast<int>(wid));
    // A manager's release is waited for at most a second.
    const int boundMs = 1000 + int(suite::kBusyMachineLateness.count());
    EXPECT_TRUE(
        SpinUntil([&] { return m_x.IsDescendant(wid, xcb_window_t(control.winId())) && m_x.IsViewable(wid); }, boundMs))
        << "the window is not shown inside the control " << boundMs << " ms after it was announced";
    EXPECT_FALSE(m_x.IsTopLevel(wid) && m_x.IsViewable(wid)) << "still shown on the desktop";
    control.OCX_Release();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
