// The tool-bar commands, the synchronised-playback check and the status
// refresh of the window, in process and offscreen, on the real engine front
// end and grid. Events to the page are taken off as they are queued, tips
// through the tip layer's history; the engine's fixed waits are counted.
#include "MainWindowTestBase.h"

#include "CAnimationProgressBar.h"
#include "CMainToolBar.h"
#include "CMultiPlayWndManger.h"
#include "CNetStreamLogic.h"
#include "CPlayOper.h"
#include "CPlayWidget.h"
#include "CPtz.h"
#include "CPublicConfig.h"
#include "CSinglePlayWnd.h"
#include "CplaybackToolBar.h"
#include "EngineWait.h"
#include "LayoutManager.h"
#include "MainWidget.h"
#include "PreviewManager.h"
#include "garrow/GarrowTestHooks.h"
#include "stInitParam.h"
#include "suite/testing/SpinUntil.h"
#include "win32/Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Fixture over CMainWindowTestBase for the tool-bar tests. It replaces the engine's fixed waits
// with a hook that only counts the GUI thread's, and it gives the tests references into the
// window's private members so each test can set up state directly. It also offers small helpers
// for grid state, operator count, page requests and tips. Tests usually call ToPlayback or Layout
// first. After that they either set members through the accessors or drive a bar signal, and then
// read the same members back.
class CMainWindowToolCmdTest : public CMainWindowTestBase {
protected:
    // The hook is installed before the base SetUp so that any engine wait made while the window is
    // built already goes through it rather than really pausing.
    void SetUp() override
    {
        // The engine's pauses are not waited; the GUI thread's are counted
        // (the operators' own threads wait too).
        engine::SetWaitForTest([this](int) {
            // Waits from other threads are skipped without being counted.
            // StopStopsTheOperatorsOnce therefore sees only pauses the GUI thread itself would
            // have made.
            if (QThread::currentThread() == qApp->thread())
                ++m_guiPauses;
        });
        CMainWindowTestBase::SetUp();
    }
    // Teardown runs in reverse order. The command observer is cleared first, so a counter or gate
    // from the finished test cannot fire while the window is torn down. The wait hook is cleared
    // last, so waits during the base teardown are still skipped.
    void TearDown() override
    {
        CNetStreamLogic::SetCommandObserverForTest({});
        CMainWindowTestBase::TearDown();
        engine::SetWaitForTest({});
    }

    // Switching to mode 1 and pumping events lets the queued mode change build the playback bar.
    // The ASSERT only leaves this helper, so callers that must stop on failure wrap it in
    // ASSERT_NO_FATAL_FAILURE. Clearing m_events means later checks on page events see only what
    // the test itself caused.
    void ToPlayback()
    {
        W().webChangeMode(1);
        QCoreApplication::processEvents();
        ASSERT_NE(nullptr, W().PlaybackToolBar());
        m_events.clear();
    }
    // The grid records the window in that state, as the play results do.
    void MarkState(int index, int state)
    {
        // The status text is always "shown". TextOf therefore returns "shown" for a window no
        // later step touched, which the stop test relies on for its paused window 5.
        Grid().SetWndStatusText(index, QStringLiteral("shown"), true, false, state);
    }
    // Reads the text drawn on the window's video surface, which the play results and the stop
    // commands overwrite.
    QString TextOf(int index) { return Grid().Wnd(index)->VideoSurface()->ShowText(); }
    // Copies the engine's operator list and returns its size. Tests compare it before and after a
    // call to see whether operators were created or deleted.
    int OperCount()
    {
        std::list<std::pair<int, CPlayOper *>> opers;
        Engine().GetPlayOperList(opers);
        return int(opers.size());
    }
    // Builds a channel on channel 1 whose name is the serial and whose id is the serial with an
    // "id-" prefix; for example, Camera("A") gives id "id-A" and name "A". The device class
    // defaults to 0, and the month-change test depends on the difference between classes 0 and 1.
    static stCameraInfo Camera(const QString &serial, int deviceClass = 0)
    {
        stCameraInfo c;
        c.strDeviceSerial = serial;
        c.iChannelNo = 1;
        c.iDeviceClass = deviceClass;
        c.strChannelId = "id-" + serial;
        c.strChannelName = serial;
        return c;
    }
    // The REST requests to the page whose URL contains `part`.
    int Requests(const QString &part)
    {
        int n = 0;
        for (const QString &e : m_events)
            if (Obj(e).value("eventName").toString() == "FireTransFunction" && e.contains(part))
                ++n;
        return n;
    }
    // Only the newest entry of the tip history is checked, both its text and how many milliseconds
    // it stays. When no tip was ever shown, the ASSERT ends this helper before back() is read.
    void ExpectLastTip(const QString &text, int ms)
    {
        ASSERT_FALSE(garrow_test::TipHistory().empty());
        EXPECT_EQ(text, garrow_test::TipHistory().back().text);
        EXPECT_EQ(ms, garrow_test::TipHistory().back().milliseconds);
    }
    // The ratio button's text is what the bar shows for the current channel ratio. Layout tests
    // compare it before and after a switch to see whether the ratio was applied again.
    QString RatioText(QWidget *bar) { return bar->findChild<QToolButton *>("tBtn_Ratio")->text(); }
    // These accessors return references into the window's own members. A test's write changes the
    // state the window's slots read, and a test's read sees what the slots wrote.
    std::map<int, RecordFrameVector> &Segments() { return W().m_mapRecordFrame; }
    std::map<int, time_t> &PlayEnds() { return W().m_mapPlayEndTime; }
    bool &SyncOn() { return W().m_bSyncPlay; }
    time_t &SharedTime() { return W().m_tPlayBeginTime; }
    QTimer *SyncTimer() { return W().m_pJudgePlayTimeTimer; }
    QTimer *StatusTimer() { return W().m_pUpdateStatusTimer; }
    bool &PreviewPaged() { return W().m_bPreviewPaged; }
    bool &PlaybackPaged() { return W().m_bPlaybackPaged; }
    stChannelPageParam &PreviewPage() { return W().m_stPreviewPageParam; }
    int &Ratio() { return W().m_iChannelRatio; }
    bool &Fisheye() { return W().m_bFisheye; }
    int LiveLayoutKind() { return W().m_iPreviewLayout; }
    // Buttons are found by object name among the bar's children, so these helpers work on both the
    // main bar and the playback bar.
    static bool Enabled(QWidget *bar, const char *button) { return bar->findChild<QToolButton *>(button)->isEnabled(); }
    static bool Checked(QWidget *bar, const char *button) { return bar->findChild<QToolButton *>(button)->isChecked(); }
    // What a status tick of a playing window leaves on the bars and in the
    // snapshot; then the ticks stop, as a seek, a day change or a live view
    // still connecting stops them.
    void ShowTickOf(int index, stPlayOperStatus status)
    {
        // State 1 marks the window as playing in the grid before the status is applied.
        // UpdatePlaybackStatus then sets the bars from the status, and the snapshot is overwritten
        // so later comparisons start from the faked status. The timer is stopped because a real
        // tick would replace the status with the idle operator's zeros, as
        // StatusTimerKeepsTheSnapshotCurrent shows.
        MarkState(index, 1);
        W().UpdatePlaybackStatus(index, &status);
        OperStatus() = status;
        StatusTimer()->stop();
    }

    // The counter is atomic because the wait hook can run on operator threads while the test
    // thread reads it. Tests set it to 0 right before the action they measure.
    std::atomic<int> m_guiPauses{0};
};

// Commands of one kind as the operators' engines run them, per window.
class EngineCommandCount {
public:
    // Installs the engine's single test observer, and TearDown clears it. The observer captures
    // the shared state rather than this object. A command still reaching an engine thread after
    // the counter is gone therefore writes into live memory.
    explicit EngineCommandCount(int command) : m_state(std::make_shared<State>())
    {
        // The observer keeps the counts alive for a late engine thread.
        auto state = m_state;
        CNetStreamLogic::SetCommandObserverForTest([state, command](int wnd, const stPlayOperCmd &cmd) {
            // Commands of any other kind are ignored, so a test counts just the kind it built this
            // counter for.
            if (cmd.iCmd != command)
                return;
            std::lock_guard<std::mutex> lock(state->mutex);
            ++state->byWindow[wnd];
        });
    }
    // The map is copied under the lock, so a caller compares one consistent snapshot while engine
    // threads may still be adding counts.
    std::map<int, int> ByWindow() const
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->byWindow;
    }

private:
    // The mutex guards byWindow, which is written from engine threads and read from the test
    // thread.
    struct State {
        std::mutex mutex;
        std::map<int, int> byWindow;
    };
    std::shared_ptr<State> m_state;
};

// ---- Synchronised playback and status polling ----

TEST_F(CMainWindowToolCmdTest, SyncCheckOffStopsItsTimerAndNoPlayingWindowDoesNothing)
{
    // The timer is started by hand at the check interval so the test can see that the slot itself
    // stops it.
    ToPlayback();
    SyncOn() = false;
    SyncTimer()->start(CMainWindow::kSyncCheckMs);
    // A single call with sync off is enough to stop the timer.
    W().SlotJudgePlayTime();
    EXPECT_FALSE(SyncTimer()->isActive()) << "the first tick after sync went off stops the check";

    SyncOn() = true;
    SharedTime() = 10;
    MarkState(1, 2); // connecting, not playing
    // The operator count is taken before the slot. If a check asked a window for its status, it
    // would have to fetch an operator, which could add one.
    const int opers = OperCount();
    W().SlotJudgePlayTime();
    EXPECT_TRUE(m_events.empty());
    EXPECT_TRUE(Tips().empty());
    EXPECT_EQ(opers, OperCount()) << "no window was asked for its status";
}

TEST_F(CMainWindowToolCmdTest, SyncCheckTipsAWindowThatMayNotPlayAtTheSharedTime)
{
    ToPlayback();
    // With four windows, indexes 0 to 3 exist, so window 2 can be marked paused (state 3) next to
    // the playing reference window 0.
    Layout(4);
    SyncOn() = true;
    // An idle window reports time 0: ten seconds before the shared time, on
    // the same day, where it has no segment.
    SharedTime() = 10;
    // Window 0 is the first playing window and serves as the reference. Window 2 in state 3 is
    // then compared against the shared time.
    MarkState(0, 1);
    MarkState(2, 3);
    W().SlotJudgePlayTime();
    const std::vector<QString> tips = Tips();
    // Tips number windows from one. Index 2 therefore appears as the third window in the text.
    const QString third = QStringLiteral("在第 3 个窗口上播放视频无录像或无访问权限！");
    ASSERT_NE(std::find(tips.begin(), tips.end(), third), tips.end());
    // The front of the history is taken because the whole history comes from this slot call; its
    // first tip stays 4000 ms.
    EXPECT_EQ(4000, garrow_test::TipHistory().front().milliseconds);
    const QString first = QStringLiteral("在第 1 个窗口上播放视频无录像或无访问权限！");
    EXPECT_EQ(std::find(tips.begin(), tips.end(), first), tips.end()) << "the reference window is not checked";
}

TEST_F(CMainWindowToolCmdTest, SyncSeekWithinTheDayKeepsTheSegmentEnd)
{
    ToPlayback();
    Layout(4);
    PlaybackCameras()[1] = Camera("A");
    // One segment covering seconds 0 to 100 contains the target second 10.
    RecordFrameVector frames(1);
    frames[0].tStartTime = 0;
    frames[0].tEndTime = 100;
    Segments()[1] = frames;
    stPlayOperStatus status;
    status.tPlayTime = 0;
    QString error;
    // Seeking window 1 to second 10 finds the segment, so the seek succeeds without an error
    // message. The play end becomes the segment's end, 100, and the channel's start time becomes
    // 10.
    EXPECT_TRUE(W().SeekSyncPlay(10, 1, status, &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(100, PlayEnds()[1]);
    EXPECT_EQ(10, PlaybackCameras()[1].tStartTime);
    EXPECT_EQ(2, Grid().GetWndStateMap()[1]) << "seeking shows as busy";

    // Without any segment for window 1 the same seek fails. The error names the window as the
    // second one, which is index 1 plus one.
    Segments().erase(1);
    EXPECT_FALSE(W().SeekSyncPlay(10, 1, status, &error));
    EXPECT_EQ(QStringLiteral("在第 2 个窗口上播放视频无录像或无访问权限！"), error);
}

// Every stop of all playbacks, and the close of the selected window, leaves
// the playback bar showing what plays then, without waiting for a status
// tick: play, not pause, no snap or step buttons of a stopped window, and a
// snapshot that says stopped.
TEST_F(CMainWindowToolCmdTest, AStopOfAllPlaybacksShowsOnThePlaybackBar)
{
    // For the mode switch no channel is remembered, so coming back to playback has nothing to
    // bring back and window 0 stays stopped.
    struct Case {
        const char *what;
        bool remembered; // a return to playback would bring the channel back
        std::function<void(CMainWindow &)> stop;
    } cases[] = {
        {"page's stop of all", true, [](CMainWindow &w) { w.webStopAllPlayback(); }},
        {"bar's stop", true,
         [](CMainWindow &w) { emit w.PlaybackToolBar()->SigPlaybackToolBtns(1, false, QString()); }},
        {"bar's close-all", true,
         [](CMainWindow &w) { emit w.PlaybackToolBar()->SigPlaybackToolBtns(7, false, QString()); }},
        {"window's close button", true, [](CMainWindow &w) { emit w.Grid()->SigClosePlay(0); }},
        {"change to live view and back", false,
         [](CMainWindow &w) {
             w.webChangeMode(0);
             w.webChangeMode(1);
         }},
    };
    // The bar is fetched once; every case reuses the same playback bar.
    ToPlayback();
    CplaybackToolBar *bar = W().PlaybackToolBar();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a fresh four-window layout. The cleanup at the end of the loop
        // removes the operators and channels the case added.
        Layout(4);
        if (c.remembered)
            PlaybackCameras()[0] = Camera("A");
        // Creates window 0's operator so the stop has an engine to act on.
        Engine().GetPlayOper(0);
        stPlayOperStatus playing;
        playing.iPlayState = 1;
        ShowTickOf(0, playing);
        // These preconditions show the fake tick took effect: play-pause is unchecked and snap is
        // enabled. Without them, the checks after the stop would prove nothing.
        ASSERT_FALSE(bar->IsPlayPauseChecked());
        ASSERT_TRUE(Enabled(bar, "tBtn_Snap"));
        c.stop(W());
        EXPECT_TRUE(bar->IsPlayPauseChecked()) << "a stopped window shows pause";
        for (const char *button : {"tBtn_Snap", "tBtn_BackForwad", "tBtn_FastForwad"})
            EXPECT_FALSE(Enabled(bar, button)) << button;
        EXPECT_EQ(0, OperStatus().iPlayState);
        // Passing -1 deletes every operator, so no engine from one case is left running into the
        // next.
        Engine().DeleteOper(-1);
        PlaybackCameras().clear();
    }
}

// ▶ and ■ never look clickable when a click would do nothing. After the
// bar's stop the stopped window's ▶ plays it again, as its "重新播放" does
// (its recordings are searched again), by a click and by Space; a window
// with nothing to play again (closed by its button or the bar's close-all)
// has ▶ dimmed, as the live bar dims what a stopped window cannot do; ■ is
// dimmed while nothing plays.
TEST_F(CMainWindowToolCmdTest, PlayOfAStoppedWindowPlaysItAgainOrIsDimmed)
{
    // Each stop is tried with both ways of pressing play-pause, which gives six runs. Only the
    // bar's stop leaves something that can be played again.
    const struct {
        const char *what;
        std::function<void(CMainWindow &)> stop;
        bool again;
    } stops[] = {
        {"bar's stop", [](CMainWindow &w) { emit w.PlaybackToolBar()->SigPlaybackToolBtns(1, false, QString()); },
         true},
        {"window's close button", [](CMainWindow &w) { emit w.Grid()->SigClosePlay(0); }, false},
        {"bar's close-all", [](CMainWindow &w) { emit w.PlaybackToolBar()->SigPlaybackToolBtns(7, false, QString()); },
         false},
    };
    const struct {
        const char *what;
        std::function<void(CMainWindow &)> press;
    } presses[] = {
        {"click", [](CMainWindow &w) { w.PlaybackToolBar()->findChild<QToolButton *>("tBtn_PlayPause")->click(); }},
        {"Space",
         [](CMainWindow &w) {
             // The key is sent synchronously to the main window itself, as a Space press would
             // reach it with the bar unfocused.
             QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
             QCoreApplication::sendEvent(&w, &space);
         }},
    };
    ToPlayback();
    CplaybackToolBar *bar = W().PlaybackToolBar();
    for (const auto &stop : stops) {
        for (const auto &press : presses) {
            SCOPED_TRACE(std::string(stop.what) + ", " + press.what);
            // Each run rebuilds the layout with channel A in window 0 and a fresh operator, then
            // shows a playing tick so that both play-pause and stop start out enabled.
            Layout(4);
            PlaybackCameras()[0] = Camera("A");
            Engine().GetPlayOper(0);
            stPlayOperStatus playing;
            playing.iPlayState = 1;
            ShowTickOf(0, playing);
            ASSERT_TRUE(Enabled(bar, "tBtn_PlayPause"));
            ASSERT_TRUE(Enabled(bar, "tBtn_Stop"));
            stop.stop(W());
            // Pumps the queued work the stop leaves before the grid state and the buttons are
            // read.
            QCoreApplication::processEvents();
            ASSERT_EQ(0, Grid().GetWndStateMap()[0]);
            EXPECT_EQ(stop.again, Enabled(bar, "tBtn_PlayPause"));
            EXPECT_FALSE(Enabled(bar, "tBtn_Stop")) << "nothing plays to stop";
            if (stop.again) {
                // The screenshot is saved once per stop that can play again, on the click run,
                // into a screenshots folder under the working directory. Its save result is not
                // checked.
                if (std::string(press.what) == "click")
                    W().grab().save(QDir::currentPath() + QStringLiteral("/screenshots/playback-after-stop.png"));
                press.press(W());
                // State 2 is the busy state that the search for recordings puts the window in. The
                // search runs asynchronously, hence the spin.
                EXPECT_TRUE(suite::SpinUntil([this] { return Grid().GetWndStateMap()[0] == 2; })) << "searching again";
                // The window's text starts with channel A's name followed by a space, which shows
                // the remembered channel was the one searched again.
                EXPECT_TRUE(TextOf(0).startsWith(QStringLiteral("A "))) << TextOf(0).toStdString();
            }
            Engine().DeleteOper(-1);
            PlaybackCameras().clear();
            // ClearWnd(-1) resets every grid window, so state and text from one run do not carry
            // over to the next.
            Grid().ClearWnd(-1);
        }
    }
}

// The bar's stop reaches each engine on its own thread: the bar follows
// once the selected window's engine reports its stop.
TEST_F(CMainWindowToolCmdTest, ThePlaybackBarFollowsTheEnginesReportedStop)
{
    ToPlayback();
    Layout(4);
    PlaybackCameras()[0] = Camera("A");
    // The engine is kept so the test can later spin on its state from the test thread.
    CNetStreamLogic *engine = Engine().GetPlayOper(0)->GetEngine();
    engine->SetPlayState(CNetStreamLogic::STATE_PLAYING);
    // The engine's stop waits for the test; opened on every way out.
    struct Gate {
        // The shared future lets the observer lambda hold its own copy of the gate's state. That
        // copy is not tied to the Gate object's lifetime.
        std::promise<void> promise;
        std::shared_future<void> opened = promise.get_future().share();
        void Open()
        {
            // A zero-length wait tests whether the promise was already fulfilled. Calling
            // set_value twice would throw, and both the explicit Open and the destructor call
            // this.
            if (opened.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                promise.set_value();
        }
        // The destructor opens the gate, so an engine thread parked in the observer is released
        // even when a failed ASSERT returns early.
        ~Gate() { Open(); }
    } gate;
    // Only window 0's stop-playback command is held back. The wait is bounded at 30 seconds, so a
    // gate that is never opened cannot hang the engine thread for ever.
    CNetStreamLogic::SetCommandObserverForTest([open = gate.opened](int wnd, const stPlayOperCmd &cmd) {
        if (wnd == 0 && cmd.iCmd == PLAYOPER_STOP_PLAYBACK)
            open.wait_for(std::chrono::seconds(30));
    });
    MarkState(0, 1);
    // One manual status tick shows window 0 as playing. The timer is then stopped so no later tick
    // changes the bar behind the test's back.
    W().SlotUpdatePlayStatus();
    StatusTimer()->stop();
    CplaybackToolBar *bar = W().PlaybackToolBar();
    ASSERT_FALSE(bar->IsPlayPauseChecked());
    // The stop goes out while the engine is still blocked in the observer. The bar must therefore
    // still show playing.
    emit bar->SigPlaybackToolBtns(1, false, QString());
    EXPECT_FALSE(bar->IsPlayPauseChecked()) << "the engine has not stopped yet";
    gate.Open();
    // Once the gate opens, the engine finishes its stop on its own thread. The test spins until
    // the engine's state reads stopped.
    ASSERT_TRUE(suite::SpinUntil([engine] { return engine->GetPlayState() == CNetStreamLogic::STATE_STOPPED; }));
    // The engine's stop report is delivered to the window directly, standing for the play result
    // the engine would send.
    W().slot_ReportPlayResult(stPlayResultParam(PLAYRESULT_PLAYBACK_STOPPED, 0, 0));
    EXPECT_TRUE(bar->IsPlayPauseChecked()) << "a stopped window shows pause";
    EXPECT_EQ(0, OperStatus().iPlayState);
}

// The live twin: every stop of all live views, and the close of the
// selected window, leaves the main bar showing what plays then (once the
// engines reported the stops the page's stop leaves to them), no recording,
// fisheye or snap of a stopped window, and at once a snapshot that no
// longer talks, so the page's next start is not refused.
TEST_F(CMainWindowToolCmdTest, AStopOfAllLiveViewsShowsOnTheMainBar)
{
    struct Case {
        const char *what;
        bool remembered;
        std::function<void(CMainWindow &)> stop;
    } cases[] = {
        {"page's stop of all", true, [](CMainWindow &w) { w.webStopAllPreview(); }},
        {"bar's close-all", true, [](CMainWindow &w) { w.SlotMainToolFunction(4, true); }},
        {"window's close button", true, [](CMainWindow &w) { emit w.Grid()->SigClosePlay(0); }},
        {"change to playback and back", false,
         [](CMainWindow &w) {
             w.webChangeMode(1);
             w.webChangeMode(0);
         }},
    };
    // The page's start request for channel B is built once, as nested response and data objects
    // serialised to compact JSON.
    const std::string start =
        QJsonDocument(QJsonObject{{"response", QJsonObject{{"data", QJsonObject{{"deviceSerial", "B"},
                                                                                {"channelNo", 1},
                                                                                {"channelId", "id-B"},
                                                                                {"channelName", "B"}}}}}})
            .toJson()
            .toStdString();
    QWidget *bar = W().MainToolBar();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Layout(4);
        if (c.remembered)
            LiveCameras()[0] = Camera("A");
        Engine().GetPlayOper(0);
        // The status turns on everything the bar must clear: recording, any-recording, fisheye and
        // talking.
        stPlayOperStatus talking;
        talking.iPlayState = 1;
        talking.bRecording = talking.bAnyRecording = true;
        talking.bFishEye = true;
        talking.bTalking = true;
        ShowTickOf(0, talking);
        ASSERT_TRUE(Checked(bar, "tBtn_RecordAll"));
        ASSERT_TRUE(Checked(bar, "tBtn_Fec"));
        c.stop(W());
        // The talking flag must be cleared at once by the stop itself, before any engine report.
        // The start below depends on that.
        EXPECT_FALSE(OperStatus().bTalking);
        // The engine's live-stop report for window 0 is delivered by hand. Only after it are the
        // bar's buttons expected to be unchecked and dimmed.
        W().slot_ReportPlayResult(stPlayResultParam(PLAYRESULT_REALPLAY_STOPPED, 0, 0));
        EXPECT_FALSE(Checked(bar, "tBtn_RecordAll"));
        EXPECT_FALSE(Checked(bar, "tBtn_Fec"));
        for (const char *button : {"tBtn_RecordAll", "tBtn_SnapAll", "tBtn_Fec"})
            EXPECT_FALSE(Enabled(bar, button)) << button;
        // Clearing the history first means any tip seen after the start came from this start
        // alone.
        garrow_test::ClearTipHistory();
        W().webStartPreview(start);
        EXPECT_TRUE(Tips().empty()) << Tips().front().toStdString();
        // Exactly one channel remains afterwards, the one just started. The remembered channel A
        // is gone after the stop.
        EXPECT_EQ(1u, LiveCameras().size());
        // Stops the new preview so B's channel and operator do not leak into the next case.
        W().webStopAllPreview();
        Engine().DeleteOper(-1);
        LiveCameras().clear();
    }
}

TEST_F(CMainWindowToolCmdTest, StatusTimerKeepsTheSnapshotCurrent)
{
    ToPlayback();
    // The snapshot is set to values no idle window would report, so replacing them is visible.
    OperStatus().iPlayState = 3;
    OperStatus().tPlayTime = 12345;
    // Fired by the test: the slot is wired to the timer.
    StatusTimer()->start(0);
    QCoreApplication::processEvents();
    // Stopping right after one pass keeps a second tick from running later in the test.
    StatusTimer()->stop();
    EXPECT_EQ(0, OperStatus().iPlayState) << "the idle selected window's status replaced the old one";
    EXPECT_EQ(0, OperStatus().tPlayTime);
    EXPECT_TRUE(W().PlaybackToolBar()->IsPlayPauseChecked()) << "an idle window shows play";
}

TEST_F(CMainWindowToolCmdTest, WindowStateAndPlayingText)
{
    // Index 7 is outside anything the grid recorded, and the window reports state 2 for it.
    EXPECT_EQ(2, W().GetWndState(7)) << "a window the grid has never seen";
    MarkState(1, 1);
    EXPECT_EQ(1, W().GetWndState(1));
    // The playing text counts windows from one, so index 0 is shown as window 1.
    EXPECT_EQ(QStringLiteral("在第 1 个窗口上播放视频"), CMainWindow::GetWndPlayingText(0));
}

// ---- Live-view tool bar ----

TEST_F(CMainWindowToolCmdTest, RecordAllAndPtzNeedTheirRights)
{
    // Without the record right, command 0 is refused with a 3000 ms tip.
    RecordRight() = false;
    W().MainToolBar()->SigMainToolBtns(0, true);
    ExpectLastTip(QStringLiteral("当前账号无剪辑录像权限!"), 3000);

    // A PTZ right of 0 refuses command 9 with a 5000 ms tip and leaves the PTZ panel hidden.
    stInitParam init;
    init.isPtzRight = 0;
    Init(init);
    W().MainToolBar()->SigMainToolBtns(9, true);
    ExpectLastTip(QStringLiteral("当前账号无权限控制云台"), 5000);
    EXPECT_FALSE(W().MainToolBar()->PtzPanel()->isVisible());

    // With the default init parameters the same command opens the panel. The unchanged history
    // size shows that no tip was added.
    Init(stInitParam());
    const size_t tips = garrow_test::TipHistory().size();
    W().MainToolBar()->SigMainToolBtns(9, true);
    EXPECT_TRUE(W().MainToolBar()->PtzPanel()->isVisible());
    EXPECT_EQ(tips, garrow_test::TipHistory().size());
}

TEST_F(CMainWindowToolCmdTest, CloseAllSkipsATalkingWindowAndLeavesPaging)
{
    Layout(4);
    // Windows 0 to 2 each get a channel and an operator; window 3 stays empty.
    for (int i = 0; i < 3; ++i) {
        LiveCameras()[i] = Camera(QString("L%1").arg(i));
        Engine().GetPlayOper(i);
    }
    // Only window 1's engine is talking, so close-all has to leave exactly that window.
    Engine().GetPlayOper(1)->GetEngine()->SetTalkOn(true);
    PreviewPaged() = true;
    W().SlotMainToolFunction(4, true);
    // The tip names the talking window by its one-based number, index 1 plus one.
    ExpectLastTip(QStringLiteral("窗口2请先退出对讲!"), 5000);
    ASSERT_EQ(1u, LiveCameras().size());
    EXPECT_EQ(1u, LiveCameras().count(1)) << "the talking window stays open";
    // One operator remains, the talking window's; the others were deleted.
    EXPECT_EQ(1, OperCount());
    EXPECT_FALSE(PreviewPaged());
}

// Every way into and out of full screen leaves each bar's button showing
// the play area's state: the bars' buttons, Escape in the full-screen area,
// and a mode switch of the page while full screen (a bar made or shown then).
TEST_F(CMainWindowToolCmdTest, FullScreenButtonsFollowEveryWayInAndOut)
{
    // The main bar and the playback bar both deliver their clicks through queued connections, so a
    // click changes nothing until events run. The helper spins until the area's full-screen state
    // flips. Its ASSERTs only leave the lambda; the loop's own ASSERT_EQ then reports the failure.
    auto click = [this](QWidget *bar, const char *name) {
        ASSERT_NE(nullptr, bar);
        const bool before = W().PlayArea()->isFullScreen();
        bar->findChild<QToolButton *>(name)->click();
        // The bars send their clicks queued.
        ASSERT_TRUE(suite::SpinUntil([&] { return W().PlayArea()->isFullScreen() != before; }));
    };
    // Steps are looked up by name, and at() throws on a name not in this map. A typo in a case
    // therefore fails loudly instead of running nothing.
    const std::map<std::string, std::function<void()>> steps = {
        {"live button", [&] { click(W().MainToolBar(), "tBtn_MaxMin"); }},
        {"playback button", [&] { click(W().PlaybackToolBar(), "tBtn_Fullscreen"); }},
        {"Escape",
         [&] {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(W().PlayArea(), &escape);
         }},
        // The keyboard focus left in the main window under the area.
        {"Escape to the main window",
         [&] {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(&W(), &escape);
         }},
        {"page to playback", [&] { W().webChangeMode(std::string(R"({"model":1})")); }},
        {"page to live view", [&] { W().webChangeMode(std::string(R"({"model":0})")); }},
        // The window manager ends full screen on its own, as the platform
        // tells Qt: the window's state first, then the change event.
        {"window system's way out",
         [&] {
             // The area only has a window handle while it is a top-level window. This step is used
             // only right after the area went full screen.
             QWindow *window = W().PlayArea()->windowHandle();
             ASSERT_NE(nullptr, window);
             window->setWindowStates(Qt::WindowNoState);
             // The event carries the previous state, full screen, as the platform would report
             // after changing the window to no state.
             QWindowStateChangeEvent change(Qt::WindowFullScreen);
             QCoreApplication::sendEvent(window, &change);
         }},
    };
    struct Case {
        const char *what;
        std::vector<std::pair<std::string, bool>> steps; // the step, full screen after it
    } cases[] = {
        {"live button, then Escape", {{"live button", true}, {"Escape", false}, {"live button", true}}},
        {"live button twice", {{"live button", true}, {"live button", false}}},
        {"live button, then the window system's way out",
         {{"live button", true}, {"window system's way out", false}, {"live button", true}}},
        {"playback button, then Escape",
         {{"page to playback", false}, {"playback button", true}, {"Escape", false}, {"playback button", true}}},
        {"Escape that reaches the main window",
         {{"Escape to the main window", false},
          {"live button", true},
          {"Escape to the main window", false},
          {"page to playback", false},
          {"playback button", true},
          {"Escape to the main window", false}}},
        {"mode switches while full screen",
         {{"live button", true},
          {"page to playback", true},
          {"page to live view", true},
          {"Escape", false},
          {"page to playback", false}}},
    };
    // Each case should begin in live view with the area not full screen. setFullScreen is called
    // only when the area still is.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        W().webChangeMode(std::string(R"({"model":0})"));
        if (W().PlayArea()->isFullScreen())
            W().setFullScreen();
        for (const auto &step : c.steps) {
            SCOPED_TRACE(step.first);
            // After every step, events are pumped and full screen is compared with the expected
            // value. Then every bar that exists must show the same state on its button.
            steps.at(step.first)();
            QCoreApplication::processEvents();
            ASSERT_EQ(step.second, W().PlayArea()->isFullScreen());
            // Out of full screen the area is back inside the main window.
            EXPECT_TRUE(suite::SpinUntil([&] { return W().PlayArea()->isWindow() == step.second; }));
            for (QWidget *bar :
                 {static_cast<QWidget *>(W().MainToolBar()), static_cast<QWidget *>(W().PlaybackToolBar())}) {
                // The playback bar does not exist until playback has first been entered, so it is
                // skipped before then.
                if (!bar)
                    continue;
                SCOPED_TRACE(bar->metaObject()->className());
                // The two bars name their full-screen buttons differently.
                const char *name = bar == W().MainToolBar() ? "tBtn_MaxMin" : "tBtn_Fullscreen";
                EXPECT_EQ(step.second, bar->findChild<QToolButton *>(name)->isChecked());
            }
        }
    }
}

// A stop of all, by a bar or the page, also ends the starts of a page of
// the pool still waiting for their turn: none of them plays after it.
TEST_F(CMainWindowToolCmdTest, AStopOfAllEndsTheStartsStillWaiting)
{
    struct Case {
        const char *what;
        bool playback;
        std::function<void(CMainWindow &)> stop;
    } cases[] = {
        {"main bar's close-all", false, [](CMainWindow &w) { w.SlotMainToolFunction(4, true); }},
        {"page's stop of all live views", false, [](CMainWindow &w) { w.webStopAllPreview(); }},
        {"playback bar's close-all", true,
         [](CMainWindow &w) { emit w.PlaybackToolBar()->SigPlaybackToolBtns(7, true, QString()); }},
        {"page's stop of all playbacks", true, [](CMainWindow &w) { w.webStopAllPlayback(); }},
    };
    // kNeverMs is 3,600,000 ms, one hour. Any start after the first is therefore still queued when
    // the stop arrives.
    const int kNeverMs = 3600 * 1000; // the second start waits for the stop
    W().SetLiveStartGapsForTest(kNeverMs, 1);
    W().SetPlaybackStartGapsForTest(kNeverMs, 1);
    // A single page (page 1 of 1) of four channels, A to D, is more than the one start the gaps
    // let through.
    stChannelPageInfo page;
    page.pageNo = page.totalPage = 1;
    for (const char *serial : {"A", "B", "C", "D"})
        page.rows.push_back(Camera(serial));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Playback cases come after the live cases. The window switches to playback once, and
        // later playback cases find it already there.
        if (c.playback && W().PlayMode() != 1) {
            ASSERT_NO_FATAL_FAILURE(ToPlayback());
        }
        Layout(4);
        if (c.playback)
            W().StartPoolPlayback(page);
        else
            W().StartPoolPreview(page);
        // The pool start must still be pending, otherwise the stop would have nothing waiting to
        // end. The same check serves both live and playback starts.
        ASSERT_TRUE(W().IsStartingLiveViews());
        c.stop(W());
        EXPECT_FALSE(W().IsStartingLiveViews());
        // Neither the live nor the playback channel map keeps any of the four cameras after the
        // stop.
        EXPECT_TRUE(LiveCameras().empty());
        EXPECT_TRUE(PlaybackCameras().empty());
        Engine().DeleteOper(-1);
    }
}

TEST_F(CMainWindowToolCmdTest, PageButtonsStoreTheirDirection)
{
    Layout(4);
    // A store id is needed for the page buttons to request channels from the page.
    PreviewPage().storeId = "st1";
    struct Case {
        int type;
        bool press, turning;
    } cases[] = {{5, true, true}, {6, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        m_events.clear();
        // The flag is set to the opposite of what the command should leave, so the check below
        // proves the command wrote it.
        PageTurning() = !c.turning;
        W().MainToolBar()->SigMainToolBtns(c.type, c.press);
        EXPECT_EQ(c.turning, PageTurning());
        // m_events is cleared at the top of each case, so this counts the single findChannels
        // request of this command.
        EXPECT_EQ(1, Requests("findChannels"));
    }
}

TEST_F(CMainWindowToolCmdTest, FisheyeOnlyWhileTheSelectedWindowPlays)
{
    Layout(4);
    // With the snapshot idle, command 11 leaves fisheye off. After the snapshot is set to playing,
    // the same command turns it on.
    OperStatus().iPlayState = 0;
    W().SlotMainToolFunction(11, true);
    EXPECT_FALSE(Fisheye());
    OperStatus().iPlayState = 1;
    W().SlotMainToolFunction(11, true);
    EXPECT_TRUE(Fisheye());
    W().SlotMainToolFunction(11, false);
    EXPECT_FALSE(Fisheye());
}

// ---- Playback tool bar ----

TEST_F(CMainWindowToolCmdTest, StopStopsTheOperatorsOnceAndTellsEachPlayingWindow)
{
    ToPlayback();
    Layout(16);
    for (int i = 0; i < 16; ++i) {
        Engine().GetPlayOper(i);
        // Window 5 is in state 3 and every other window is in state 1; each of the 16 windows has
        // an operator.
        MarkState(i, i == 5 ? 3 : 1); // window 5 is paused: untouched
    }
    m_guiPauses = 0;
    // The counter is installed after setup, so only the stops issued by this command are counted.
    const EngineCommandCount stops(PLAYOPER_STOP_PLAYBACK);
    W().PlaybackToolBar()->SigPlaybackToolBtns(1, true, QString());
    EXPECT_EQ(0, m_guiPauses.load()) << "the stops are queued, not paced on the GUI thread";
    // Every window, paused window 5 included, is expected to have received exactly one stop
    // command from the engines. The per-window text and state checks below cover what each window
    // then shows.
    std::map<int, int> oneEach;
    for (int i = 0; i < 16; ++i)
        oneEach[i] = 1;
    EXPECT_TRUE(suite::SpinUntil([&] { return stops.ByWindow() == oneEach; }))
        << "one round over the sixteen operators";
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        // Windows whose state was 1 show the stopped text and drop to state 0. Window 5 keeps the
        // "shown" text MarkState gave it and stays in state 3.
        EXPECT_EQ(i == 5 ? QStringLiteral("shown") : QStringLiteral("播放已停止"), TextOf(i));
        EXPECT_EQ(i == 5 ? 3 : 0, Grid().GetWndStateMap()[i]);
    }
}

TEST_F(CMainWindowToolCmdTest, PlaybackCloseAllForgetsEveryWindow)
{
    ToPlayback();
    Layout(4);
    // Windows 0 and 1 each get a channel, an operator and the playing state; paging is turned on
    // before the close.
    for (int i = 0; i < 2; ++i) {
        PlaybackCameras()[i] = Camera(QString("P%1").arg(i));
        Engine().GetPlayOper(i);
        MarkState(i, 1);
    }
    PlaybackPaged() = true;
    // Command 7 with true empties the channel map, turns paging off and deletes every operator.
    W().PlaybackToolBar()->SigPlaybackToolBtns(7, true, QString());
    EXPECT_TRUE(PlaybackCameras().empty());
    EXPECT_FALSE(PlaybackPaged());
    EXPECT_EQ(0, OperCount());
}

TEST_F(CMainWindowToolCmdTest, SyncButtonStartsAndStopsTheCheck)
{
    ToPlayback();
    // Command 13 pressed turns sync on and starts the check every 10000 ms. Released, it turns
    // sync off and stops the timer.
    W().PlaybackToolBar()->SigPlaybackToolBtns(13, true, QString());
    EXPECT_TRUE(SyncOn());
    EXPECT_TRUE(SyncTimer()->isActive());
    EXPECT_EQ(10000, SyncTimer()->interval());
    W().PlaybackToolBar()->SigPlaybackToolBtns(13, false, QString());
    EXPECT_FALSE(SyncOn());
    EXPECT_FALSE(SyncTimer()->isActive());
}

TEST_F(CMainWindowToolCmdTest, MonthChangeAsksOnlyForAClassZeroChannel)
{
    ToPlayback();
    Layout(4);
    // With no channel in window 0, a month change asks for no daily distribution. It also must not
    // create an empty entry for window 0 while looking it up.
    W().PlaybackToolBar()->sig_YearMonthChanged(2026, 3);
    EXPECT_EQ(0, Requests("getDailyDistribution"));
    EXPECT_TRUE(PlaybackCameras().empty()) << "the look-up adds no empty channel";

    // A class 1 channel in window 0 still sends no request.
    PlaybackCameras()[0] = Camera("B", 1);
    W().PlaybackToolBar()->sig_YearMonthChanged(2026, 3);
    EXPECT_EQ(0, Requests("getDailyDistribution"));

    PlaybackCameras()[0] = Camera("B", 0);
    W().PlaybackToolBar()->sig_YearMonthChanged(2026, 3);
    // m_events is not cleared in this test, so the count is cumulative. A total of one means the
    // two earlier month changes sent nothing and the class 0 channel sent exactly one request,
    // carrying year=2026.
    EXPECT_EQ(1, Requests("getDailyDistribution"));
    EXPECT_EQ(1, Requests("year=2026"));
}

// ---- Layout, ratio, speed, window count ----

TEST_F(CMainWindowToolCmdTest, LayoutAlreadyShownChangesNothing)
{
    Layout(4);
    // Ratio 3 is written into the member without being applied. The bar's text then shows whether
    // a layout switch applied it.
    Ratio() = 3; // not yet shown on the bar
    const QString before = RatioText(W().MainToolBar());
    // Asking for the four-window layout already shown changes nothing on the bar and sends nothing
    // to the page.
    W().MainToolBar()->SigSetLayout(KindWith(4));
    EXPECT_EQ(before, RatioText(W().MainToolBar()));
    EXPECT_TRUE(m_events.empty());

    // The nine-window layout rebuilds the grid and applies the pending ratio. It also records the
    // kind both in the window and in the config's live entry, the false argument.
    W().MainToolBar()->SigSetLayout(KindWith(9));
    EXPECT_EQ(9, Grid().GetCurLayoutWndNum());
    EXPECT_NE(before, RatioText(W().MainToolBar()));
    EXPECT_EQ(KindWith(9), LiveLayoutKind());
    EXPECT_EQ(KindWith(9), CPublicConfig::GetInstance()->GetLayout(false));
}

TEST_F(CMainWindowToolCmdTest, NewLayoutWhilePagedAsksForTheFirstPageWithTheNewSize)
{
    Layout(4);
    // The window is paged on page 3 with four channels per page before the layout grows to nine.
    PreviewPaged() = true;
    PreviewPage().storeId = "st1";
    PreviewPage().pageNo = 3;
    PreviewPage().pageSize = 4;
    // The page is reset to 1 with a size of 9, and one request carries exactly that query,
    // pageNo=1&pageSize=9.
    W().SlotSetPlayerLayout(KindWith(9));
    EXPECT_EQ(1, PreviewPage().pageNo);
    EXPECT_EQ(9, PreviewPage().pageSize);
    EXPECT_EQ(1, Requests("pageNo=1&pageSize=9"));
}

TEST_F(CMainWindowToolCmdTest, PageSetLayoutKeepsTheLiveLayoutKind)
{
    Layout(4);
    // The page sends its layout as JSON with the kind under a "Layout" key.
    W().webSetLayout(R"({"Layout":)" + std::to_string(KindWith(9)) + "}");
    // Built once the commands queued before it ran.
    QCoreApplication::processEvents();
    EXPECT_EQ(9, Grid().GetCurLayoutWndNum());
    EXPECT_EQ(KindWith(9), LiveLayoutKind());
}

// The compact view shows the live view's layout: a switch there, from the
// page or the bar, is the live view's and leaves playback its own.
TEST_F(CMainWindowToolCmdTest, ALayoutSwitchInTheCompactViewIsTheLiveViews)
{
    struct Case {
        const char *what;
        std::function<void(int)> switchTo;
    } cases[] = {
        {"the page",
         [&](int kind) {
             W().webSetLayout(R"({"Layout":)" + std::to_string(kind) + "}");
             QCoreApplication::processEvents();
         }},
        {"the bar", [&](int kind) { W().SlotSetPlayerLayout(kind); }},
    };
    CPublicConfig *config = CPublicConfig::GetInstance();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts in live view with four windows. Live is stored as 4 and playback as 6
        // before entering mode 2.
        W().webChangeMode(std::string(R"({"model":0})"));
        Layout(4);
        config->SetLayout(KindWith(4), false);
        config->SetLayout(KindWith(6), true);
        // The switch is made in mode 2. The later switches back and forth show which stored layout
        // it changed.
        W().webChangeMode(std::string(R"({"model":2})"));
        ASSERT_EQ(2, W().PlayMode());
        c.switchTo(KindWith(9));
        ASSERT_EQ(9, Grid().GetCurLayoutWndNum());
        EXPECT_EQ(KindWith(9), LiveLayoutKind());
        EXPECT_EQ(KindWith(9), config->GetLayout(false));
        // The playback entry keeps 6, so the switch wrote only the live entry.
        EXPECT_EQ(KindWith(6), config->GetLayout(true));
        W().webChangeMode(std::string(R"({"model":1})"));
        EXPECT_EQ(6, Grid().GetCurLayoutWndNum()) << "playback comes back in its own layout";
        W().webChangeMode(std::string(R"({"model":0})"));
        EXPECT_EQ(9, Grid().GetCurLayoutWndNum()) << "the live view in the one chosen in the compact view";
    }
    // Pending config writes are flushed before the test ends, so the layouts stored here reach the
    // config store.
    config->FlushPendingWrites();
}

TEST_F(CMainWindowToolCmdTest, RatioNativeTouchesOnlyPlayingWindowsWithAResolution)
{
    Layout(4);
    // Four operators are created, and none of them is given a picture.
    for (int i = 0; i < 4; ++i)
        Engine().GetPlayOper(i);
    // The slot sets ratio kind 2 on each of the four windows regardless of what they play.
    W().SlotChangeChannelRatioBtns(2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(2, Grid().Wnd(i)->RatioKind()) << i;
    // Idle operators have no picture size: their windows keep the ratio.
    W().MainToolBar()->sigChangeChannelRatioBtns(4);
    // The bar's signal with 4 stores the new ratio in the window's member, while every window
    // keeps kind 2.
    EXPECT_EQ(4, Ratio());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(2, Grid().Wnd(i)->RatioKind()) << i;
}

TEST_F(CMainWindowToolCmdTest, WindowCountChangeReportsTheLayout)
{
    Layout(4);
    m_events.clear();
    // The grid's window-count signal is emitted with the current count of 4.
    emit Grid().SigReportWndCount(4);
    bool reported = false;
    // The loop only checks that at least one queued event is named FireWndCount.
    for (const QString &e : m_events)
        reported = reported || Obj(e).value("eventName").toString() == "FireWndCount";
    EXPECT_TRUE(reported);
}

// ---- Moving the playback in time ----

TEST_F(CMainWindowToolCmdTest, SeekToTheCurrentSecondIsRefused)
{
    ToPlayback();
    // Time is frozen, so the click falls exactly on the window's idea of the current second.
    const time_t now = time(nullptr);
    W().SetNowForTest([now] { return now; });
    W().TimeBar()->SignalClickedAtTime(now);
    ExpectLastTip(CMainWindow::tr("time error"), 5000);
    // ToPlayback cleared the events, so the first event after it must be the page's notice of the
    // click.
    EXPECT_NE(m_events.front().indexOf("FirePluginMoved"), -1) << "the page hears of the click first";
}

TEST_F(CMainWindowToolCmdTest, DayButtonsNeedADateAndAskNoOrdersOfADayNotBegun)
{
    ToPlayback();
    Layout(4);
    // Position 1 is set, channel A is remembered, the shared time is an hour ago and the snapshot
    // says playing.
    SetPos() = 1;
    PlaybackCameras()[0] = Camera("A");
    SharedTime() = time(nullptr) - 3600;
    OperStatus().iPlayState = 1;
    // Command 16 with an empty date string is refused with a 2000 ms tip.
    W().PlaybackToolBar()->SigPlaybackToolBtns(16, true, QString());
    ExpectLastTip(QStringLiteral("请稍作等待或点击日期进行选择"), 2000);

    // The date string uses the yyyy/MM/dd hh:mm:ss format the bar passes, set to the current
    // moment.
    const QString today = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
    m_events.clear();
    W().PlaybackToolBar()->SigPlaybackToolBtns(16, true, today);
    // With today's date, command 16 sends no ordersSign request.
    EXPECT_EQ(0, Requests("ordersSign")) << "tomorrow has not begun";
    // The day search refreshed the snapshot of the (idle) window: it plays again.
    OperStatus().iPlayState = 1;
    // With the snapshot set to playing again and the same date, command 15 sends one ordersSign
    // request.
    W().PlaybackToolBar()->SigPlaybackToolBtns(15, true, today);
    EXPECT_EQ(1, Requests("ordersSign"));
}

TEST_F(CMainWindowToolCmdTest, LocalAndCloudButtonsWriteTheRecordSource)
{
    ToPlayback();
    struct Case {
        int type;
        const char *saved;
        int source;
    } cases[] = {{27, "1", 1}, {28, "0", 2}, {27, "1", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // Each command both stores the record type in the config's Record section and changes the
        // source the window reports.
        W().PlaybackToolBar()->SigPlaybackToolBtns(c.type, true, QString());
        EXPECT_EQ(c.saved, CPublicConfig::GetInstance()->ReadValue("Record", "RecordType"));
        EXPECT_EQ(c.source, W().GetRecordSourceSetting());
    }
}

TEST_F(CMainWindowToolCmdTest, CalendarDateAfterTodayIsRefused)
{
    ToPlayback();
    PlaybackCameras()[0] = Camera("A");
    // One day, 86400 seconds, after now is a calendar date still in the future.
    const time_t tomorrow = time(nullptr) + 86400;
    W().PlaybackToolBar()->sig_DateTimeChanged(tomorrow);
    ExpectLastTip(CMainWindow::tr("time error"), 5000);
    // The remembered channel's start time stays 0, so no playback was started for the refused
    // date.
    EXPECT_EQ(0, PlaybackCameras()[0].tStartTime) << "nothing is played";
}

TEST_F(CMainWindowToolCmdTest, CalendarDateSeeksOnTheSameDayAndStartsAnotherDayAnew)
{
    ToPlayback();
    Layout(4);
    PlaybackCameras()[0] = Camera("A");
    // Local midnight two days ago. Adding a day later in the test still gives a date before today.
    const time_t dayStart = time_t(QDateTime(QDate::currentDate().addDays(-2), QTime(0, 0)).toSecsSinceEpoch());
    stRecordFrame segment;
    segment.iFileSource = 1;
    // The segment runs from 08:00 to 12:00 that day, and the shared time starts at 09:00 inside
    // it.
    segment.tStartTime = dayStart + 8 * 3600;
    segment.tEndTime = dayStart + 12 * 3600;
    Segments()[0] = {segment};
    SharedTime() = dayStart + 9 * 3600;

    // 10:00 on the same day lies within the segment. The window seeks: the play end becomes 12:00,
    // and both the channel's start and the shared time become 10:00.
    const time_t sameDay = dayStart + 10 * 3600;
    W().PlaybackToolBar()->sig_DateTimeChanged(sameDay);
    EXPECT_EQ(segment.tEndTime, PlayEnds()[0]) << "a seek to the segment's end";
    EXPECT_EQ(sameDay, PlaybackCameras()[0].tStartTime);
    EXPECT_EQ(sameDay, SharedTime());

    // The play ends are cleared so a seek entry would show up again if the next change seeked.
    PlayEnds().clear();
    // 10:00 on the following day, still yesterday or earlier, is a different day. It starts a new
    // playback and records no play end for window 0.
    const time_t otherDay = sameDay + 86400;
    W().PlaybackToolBar()->sig_DateTimeChanged(otherDay);
    EXPECT_EQ(0u, PlayEnds().count(0)) << "no seek: a new playback of that day";
    EXPECT_EQ(otherDay, PlaybackCameras()[0].tStartTime);
    EXPECT_EQ(otherDay, SharedTime());
}
