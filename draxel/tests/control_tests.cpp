// The control: one window container whatever the announcements, none after
// a release, events to the host's callback with the control's window id.
#include "CVorla.h"

#include "SpinUntil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <set>

#include <xcb/xcb.h>

namespace {

int g_lastWnd = 0;
std::string g_lastText;
int g_calls = 0;
int RecordEvent(int wnd, const char *text)
{
    g_lastWnd = wnd;
    g_lastText = text ? text : "";
    ++g_calls;
    return 0;
}

// A native window of this process stands in for the program's window.
std::unique_ptr<QWindow> MakeNativeWindow()
{
    auto window = std::make_unique<QWindow>();
    window->resize(200, 100);
    window->create();
    return window;
}

TEST(Control, KeepsOneContainerAndDropsItOnRelease)
{
    CVorla control;
    control.resize(640, 480);
    control.show();
    // The program started with the control; wait for its own announcement.
    ASSERT_TRUE(SpinUntil([&] { return control.Container() != nullptr; }));
    EXPECT_EQ(control.ContainerCount(), 1);
    const int programWid = control.Dispatcher().GetWinID(EXE_TYPE_PLAY);
    EXPECT_GT(programWid, 0);

    // The same window announced again: still one container.
    control.SetChildWndParent(EXE_TYPE_PLAY, programWid);
    EXPECT_EQ(control.ContainerCount(), 1);

    // Another window: the old container goes, one remains.
    auto other = MakeNativeWindow();
    control.SetChildWndParent(EXE_TYPE_PLAY, static_cast<int>(other->winId()));
    EXPECT_EQ(control.ContainerCount(), 1);
    control.SetChildWndParent(EXE_TYPE_PLAY, -1);
    EXPECT_EQ(control.ContainerCount(), 1) << "a start without embedding changes nothing";

    const pid_t program = control.Dispatcher().ExePid(EXE_TYPE_PLAY);
    ASSERT_GT(program, 0);
    control.OCX_Release();
    EXPECT_NE(::kill(program, 0), 0) << "the program outlived the release";
    EXPECT_EQ(control.ContainerCount(), 0);
    EXPECT_EQ(control.Container(), nullptr);
    control.PVX_StopAllPreview();
    EXPECT_EQ(control.Dispatcher().PendingCount(), 0) << "commands after a release are dropped";

    // A new frame request starts a new program.
    EXPECT_NE(control.OCX_SetFrame(R"({"ocxName":"preview"})"), -1);
    EXPECT_GT(control.Dispatcher().ExePid(EXE_TYPE_PLAY), 0);
    EXPECT_EQ(control.OCX_SetFrame(R"({"ocxName":5})"), -1);
}

TEST(Control, CommandsAndEvents)
{
    g_calls = 0;
    g_lastWnd = 0;
    g_lastText.clear();
    CVorla control;
    control.show();
    const int pending = control.Dispatcher().PendingCount();
    control.PVX_StartPreview("null");
    control.PVX_webSnap("");
    control.PBX_StartPlayback("null");
    EXPECT_EQ(control.Dispatcher().PendingCount(), pending) << "empty or \"null\" texts are not queued";
    EXPECT_EQ(control.OCX_GetVersion(), QStringLiteral("2.0.0"));
    EXPECT_EQ(CVorla::FindByWinId(static_cast<int>(control.winId())), &control);
    EXPECT_EQ(CVorla::FindByWinId(12345), nullptr);

    CVorla::SetIntegrationCallBack(nullptr);
    QMetaObject::invokeMethod(&control, "FireEvent", Q_ARG(QString, "{\"eventName\":\"Lost\"}"), Q_ARG(int, 7));
    EXPECT_EQ(g_calls, 0);
    CVorla::SetIntegrationCallBack(&RecordEvent);
    QMetaObject::invokeMethod(&control, "FireEvent", Q_ARG(QString, "{\"eventName\":\"门店\"}"), Q_ARG(int, 7));
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(g_lastWnd, static_cast<int>(control.winId()));
    EXPECT_EQ(g_lastText, "{\"eventName\":\"门店\"}");
    QMetaObject::invokeMethod(&control, "FireEvent", Q_ARG(QString, "x"), Q_ARG(int, 3));
    EXPECT_EQ(g_calls, 1) << "only code 7 reaches the host";
    CVorla::SetIntegrationCallBack(nullptr);
}

TEST(Control, TwoControlsShareOneCallbackEachWithItsOwnId)
{
    CVorla first;
    CVorla second;
    first.show();
    second.show();
    std::vector<int> ids;
    static std::vector<int> *s_ids = nullptr;
    s_ids = &ids;
    CVorla::SetIntegrationCallBack([](int wnd, const char *) {
        s_ids->push_back(wnd);
        return 0;
    });
    QMetaObject::invokeMethod(&first, "FireEvent", Q_ARG(QString, "{}"), Q_ARG(int, 7));
    QMetaObject::invokeMethod(&second, "FireEvent", Q_ARG(QString, "{}"), Q_ARG(int, 7));
    CVorla::SetIntegrationCallBack(nullptr);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], static_cast<int>(first.winId()));
    EXPECT_EQ(ids[1], static_cast<int>(second.winId()));
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(first.Dispatcher().ExePid(EXE_TYPE_PLAY), second.Dispatcher().ExePid(EXE_TYPE_PLAY))
        << "one program per control";
}

// What the X server tells of the root window's children, from a connection
// of the test's own: the windows mapped as top-level windows.
class RootWatch {
public:
    RootWatch() : m_connection(xcb_connect(nullptr, nullptr), &xcb_disconnect)
    {
        if (xcb_connection_has_error(m_connection.get()))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection.get())).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection.get(), m_root, XCB_CW_EVENT_MASK, &mask);
        std::free(xcb_get_input_focus_reply(m_connection.get(), xcb_get_input_focus(m_connection.get()), nullptr));
    }
    bool Ok() const { return m_root != 0; }
    // Every window mapped as a child of the root so far.
    const std::set<xcb_window_t> &MappedAtRoot()
    {
        // A round trip: the notices of everything before it are in.
        std::free(xcb_get_input_focus_reply(m_connection.get(), xcb_get_input_focus(m_connection.get()), nullptr));
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection.get())) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (map->event == m_root)
                    m_mapped.insert(map->window);
            }
            std::free(event);
        }
        return m_mapped;
    }
    bool IsViewable(xcb_window_t window) const
    {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(m_connection.get(), xcb_get_window_attributes(m_connection.get(), window),
                                            nullptr),
            &std::free);
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

private:
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> m_connection;
    xcb_window_t m_root = 0;
    std::set<xcb_window_t> m_mapped;
};

// The program started by a host shows its window only once the host has it:
// mapped first as a top-level window, a window manager would take it before
// the host could. The control withdraws a window a manager holds, which
// hides a program that maps at once under a manager; without one, the
// root's notices show it.
TEST(Control, TheProgramsWindowIsNeverMappedBeforeTheControlHasTakenItIn)
{
    RootWatch watch;
    ASSERT_TRUE(watch.Ok()) << "no X display";
    CVorla control;
    control.resize(640, 480);
    control.show();
    ASSERT_TRUE(SpinUntil([&] { return control.Container() != nullptr; }));
    const auto program = xcb_window_t(control.Dispatcher().GetWinID(EXE_TYPE_PLAY));
    ASSERT_NE(program, 0u);
    ASSERT_TRUE(SpinUntil([&] { return watch.IsViewable(program); })) << "the program's window is not shown";
    EXPECT_EQ(watch.MappedAtRoot().count(program), 0u)
        << "the program mapped its window as a top-level window before the control took it in";
    control.OCX_Release();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
