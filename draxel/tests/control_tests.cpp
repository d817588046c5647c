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
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include <xcb/xcb.h>

namespace {

// The program's start and first window: seconds on a busy machine, and not
// what these tests judge.
constexpr int kProgramStartMs = 60000;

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
    ASSERT_TRUE(SpinUntil([&] { return control.Container() != nullptr; }, kProgramStartMs));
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
// of the test's own, timed by the server's own clock: a thread of the watch
// touches a property of the root every few milliseconds, and each touch's
// notice carries the server's time, in order with the other notices. So a
// window's making and its mapping are each known to lie after or before a
// given server time, however late this process reads them.
class RootWatch {
public:
    RootWatch() : m_connection(xcb_connect(nullptr, nullptr), &xcb_disconnect)
    {
        if (xcb_connection_has_error(m_connection.get()))
            return;
        xcb_connection_t *c = m_connection.get();
        m_root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const char name[] = "SUITE_ROOT_WATCH_STAMP";
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr), &std::free);
        if (!atom) {
            m_root = 0;
            return;
        }
        m_stampAtom = atom->atom;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c, m_root, XCB_CW_EVENT_MASK, &mask);
        Stamp();
        RoundTrip();
        m_stamper = std::thread([this] {
            while (!m_stop) {
                Stamp();
                std::this_thread::sleep_for(std::chrono::milliseconds(kStampEveryMs));
            }
        });
    }
    ~RootWatch()
    {
        m_stop = true;
        if (m_stamper.joinable())
            m_stamper.join();
    }
    bool Ok() const { return m_root != 0; }
    // The server time from the last notice before the window's making to
    // the first after its mapping as a child of the root: at least as long
    // as it was between the two. Empty while not both are known.
    std::optional<uint32_t> TopLevelMapAfterMakingMs(xcb_window_t window)
    {
        Stamp();
        RoundTrip();
        Drain();
        const auto made = m_madeAfter.find(window);
        const auto mapped = m_mappedBefore.find(window);
        if (made == m_madeAfter.end() || mapped == m_mappedBefore.end() || mapped->second == 0)
            return std::nullopt;
        return mapped->second - made->second;
    }
    bool WasMappedAtRoot(xcb_window_t window)
    {
        RoundTrip();
        Drain();
        return m_mappedBefore.count(window) > 0;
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
    static constexpr int kStampEveryMs = 5;

    void Stamp()
    {
        xcb_change_property(m_connection.get(), XCB_PROP_MODE_REPLACE, m_root, m_stampAtom, XCB_ATOM_INTEGER, 32, 0,
                            nullptr);
        xcb_flush(m_connection.get());
    }
    // The notices of everything before it are in.
    void RoundTrip()
    {
        std::free(xcb_get_input_focus_reply(m_connection.get(), xcb_get_input_focus(m_connection.get()), nullptr));
    }
    void Drain()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection.get())) {
            switch (event->response_type & 0x7f) {
            case XCB_PROPERTY_NOTIFY: {
                m_lastTime = reinterpret_cast<xcb_property_notify_event_t *>(event)->time;
                for (auto &[window, before] : m_mappedBefore)
                    if (before == 0)
                        before = m_lastTime;
                break;
            }
            case XCB_CREATE_NOTIFY: {
                const auto *create = reinterpret_cast<xcb_create_notify_event_t *>(event);
                if (create->parent == m_root)
                    m_madeAfter.emplace(create->window, m_lastTime);
                break;
            }
            case XCB_MAP_NOTIFY: {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (map->event == m_root)
                    m_mappedBefore.emplace(map->window, 0);
                break;
            }
            default:
                break;
            }
            std::free(event);
        }
    }

    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> m_connection;
    xcb_window_t m_root = 0;
    xcb_atom_t m_stampAtom = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_stamper;
    uint32_t m_lastTime = 0;
    std::map<xcb_window_t, uint32_t> m_madeAfter;
    std::map<xcb_window_t, uint32_t> m_mappedBefore; // 0 until a later notice
};

// The program started by a host shows its window only once the host has it:
// mapped first as a top-level window, a window manager would take it before
// the host could. A host that has not taken it in by the program's fallback
// (a busy machine) gets it shown as a top-level window then, never before.
// The control withdraws a window a manager holds, which hides a program that
// maps at once under a manager; without one, the root's notices show it.
TEST(Control, TheProgramsWindowIsNeverMappedBeforeTheControlHasTakenItIn)
{
    // The program's fallback is 3 s; its coarse timer may end up to 5 %
    // early. A program that maps at once does so within milliseconds.
    constexpr uint32_t kFallbackEarliestMs = 3000 * 95 / 100;
    RootWatch watch;
    ASSERT_TRUE(watch.Ok()) << "no X display";
    CVorla control;
    control.resize(640, 480);
    control.show();
    ASSERT_TRUE(SpinUntil([&] { return control.Container() != nullptr; }, kProgramStartMs));
    const auto program = xcb_window_t(control.Dispatcher().GetWinID(EXE_TYPE_PLAY));
    ASSERT_NE(program, 0u);
    ASSERT_TRUE(SpinUntil([&] { return watch.IsViewable(program); }, kProgramStartMs))
        << "the program's window is not shown";
    if (watch.WasMappedAtRoot(program)) {
        std::optional<uint32_t> afterMs;
        ASSERT_TRUE(SpinUntil([&] { return bool(afterMs = watch.TopLevelMapAfterMakingMs(program)); }))
            << "the X server's notices of the program's window are missing";
        EXPECT_GE(*afterMs, kFallbackEarliestMs)
            << "the program mapped its window as a top-level window " << *afterMs
            << " ms after making it, before the control took it in and before its fallback";
    }
    control.OCX_Release();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
