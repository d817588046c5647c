// The control on a desktop with a reparenting window manager (openbox,
// started here on the test's X server): the program's window ends inside the
// control and mapped, also when the manager held it before the control took
// it (a program that mapped its window as a top-level one at once).
#include "CVorla.h"

#include "SpinUntil.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <xcb/xcb.h>

namespace {

template <typename T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> XcbReply<T> Reply(T *reply)
{
    return XcbReply<T>(reply, &std::free);
}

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
    // A manager running names its check window on the root window.
    bool HasWindowManager() const
    {
        const char name[] = "_NET_SUPPORTING_WM_CHECK";
        auto atom = Reply(xcb_intern_atom_reply(
            m_connection.get(), xcb_intern_atom(m_connection.get(), 0, sizeof name - 1, name), nullptr));
        if (!atom)
            return false;
        auto property = Reply(xcb_get_property_reply(
            m_connection.get(), xcb_get_property(m_connection.get(), 0, m_root, atom->atom, XCB_ATOM_WINDOW, 0, 1),
            nullptr));
        return property && xcb_get_property_value_length(property.get()) == 4;
    }

private:
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> m_connection;
    xcb_window_t m_root = 0;
};

class UnderWindowManager : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_wm = new QProcess;
        // Its files go to the test's own home folders.
        s_wm->setProcessChannelMode(QProcess::ForwardedChannels);
        s_wm->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    }
    static void TearDownTestSuite()
    {
        s_wm->terminate();
        if (!s_wm->waitForFinished(10000))
            s_wm->kill();
        s_wm->waitForFinished(10000);
        delete s_wm;
        s_wm = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_wm->waitForStarted(10000))
            << "openbox did not start (bash scripts/setup.sh installs it): " << s_wm->errorString().toStdString();
        ASSERT_TRUE(m_x.Ok()) << "no X display";
        ASSERT_TRUE(SpinUntil([&] { return m_x.HasWindowManager(); })) << "openbox does not manage the screen";
    }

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

    static QProcess *s_wm;
    XLook m_x;
};
QProcess *UnderWindowManager::s_wm = nullptr;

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
    control.resize(640, 480);
    control.show();
    ASSERT_TRUE(SpinUntil([&] { return control.Container() != nullptr; }));

    // A program's window shown as a top-level one: the manager frames it.
    QWindow held;
    held.resize(200, 100);
    held.show();
    const auto wid = xcb_window_t(held.winId());
    ASSERT_TRUE(SpinUntil([&] { return !m_x.IsTopLevel(wid) && m_x.IsViewable(wid); }))
        << "the manager did not take the window";

    control.SetChildWndParent(EXE_TYPE_PLAY, static_cast<int>(wid));
    ASSERT_TRUE(SpinUntil([&] { return m_x.IsDescendant(wid, xcb_window_t(control.winId())); }))
        << "the window is not inside the control";
    ASSERT_TRUE(ManagerCaughtUp());
    EXPECT_TRUE(m_x.IsDescendant(wid, xcb_window_t(control.winId()))) << "the manager took it out again";
    EXPECT_TRUE(SpinUntil([&] { return m_x.IsViewable(wid); })) << "inside, but not mapped";
    EXPECT_EQ(control.ContainerCount(), 1);
    control.OCX_Release();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
