// The wait for the host's embedding: the window stays unshown until the X
// server reports it reparented (no other event ends the wait), or until the
// bound, so a host that never embeds it still shows it.
#include "CHostEmbedWait.h"

#include "suite/testing/SpinUntil.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <xcb/xproto.h>

#include <optional>

namespace {

struct Watched {
    QWidget window;
    CHostEmbedWait wait{&window};
    std::optional<bool> ended; // embedded, else the bound

    explicit Watched(int timeoutMs)
    {
        QObject::connect(&wait, &CHostEmbedWait::SigEnded, [this](bool embedded) {
            ended = embedded;
            window.show();
        });
        wait.Start(timeoutMs);
    }
    bool Feed(const void *event)
    {
        return wait.nativeEventFilter("xcb_generic_event_t", const_cast<void *>(event), nullptr);
    }
};

TEST(HostEmbedWait, OnlyTheWindowsOwnReparentingEndsTheWaitAndShowsIt)
{
    Watched w(600000);
    const auto wid = xcb_window_t(w.window.winId());
    ASSERT_NE(wid, 0u) << "the host embeds by the native id: it exists before the window is shown";
    EXPECT_TRUE(w.wait.IsWaiting());

    xcb_reparent_notify_event_t other{};
    other.response_type = XCB_REPARENT_NOTIFY;
    other.window = wid + 1;
    other.parent = 77;
    xcb_map_notify_event_t map{};
    map.response_type = XCB_MAP_NOTIFY;
    map.window = wid;
    xcb_configure_notify_event_t configure{};
    configure.response_type = XCB_CONFIGURE_NOTIFY;
    configure.window = wid;
    xcb_reparent_notify_event_t own = other;
    own.window = wid;
    own.response_type = XCB_REPARENT_NOTIFY | 0x80; // however it was sent

    for (const void *event :
         {static_cast<const void *>(&other), static_cast<const void *>(&map), static_cast<const void *>(&configure)})
        EXPECT_FALSE(w.Feed(event)) << "never consumed";
    EXPECT_FALSE(w.wait.nativeEventFilter("windows_generic_MSG", &own, nullptr));
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.wait.IsWaiting()) << "not its own reparenting";
    EXPECT_FALSE(w.window.isVisible());

    EXPECT_FALSE(w.Feed(&own));
    ASSERT_TRUE(suite::SpinUntil([&] { return w.ended.has_value(); }));
    EXPECT_TRUE(*w.ended) << "taken in by the host";
    EXPECT_TRUE(w.window.isVisible());
    EXPECT_FALSE(w.wait.IsWaiting());
    w.wait.WaitUntilEnded(); // returns at once once ended
    EXPECT_FALSE(w.Feed(&own));
    QCoreApplication::processEvents();
    EXPECT_EQ(*w.ended, true) << "ended once";
}

TEST(HostEmbedWait, AHostThatNeverEmbedsGetsTheWindowShownAfterTheBound)
{
    Watched w(50);
    EXPECT_FALSE(w.window.isVisible());
    // What the sound question does before it is asked: waits, within the bound.
    w.wait.WaitUntilEnded();
    ASSERT_TRUE(w.ended.has_value());
    EXPECT_FALSE(*w.ended) << "the bound, not an embedding";
    EXPECT_TRUE(w.window.isVisible());
}

} // namespace
