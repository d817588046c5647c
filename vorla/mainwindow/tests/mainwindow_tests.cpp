// The main window in process, offscreen, on the real engine front end and
// grid: program entry (key forwarding, the native filter), the one-time
// initialisation with its sound question, the play area, play-state
// operations and the teardown with its threads busy.
#include "CMainWindow.h"
#include "CocoaNativeEventFilter.h"
#include "GlobalApplication.h"
#include "MainWidget.h"
#include "ProgramStart.h"

#include "CAnimationProgressBar.h"
#include "CMainToolBar.h"
#include "CMultiPlayWndManger.h"
#include "CPtz.h"
#include "PresetBtn.h"
#include "CPublicConfig.h"
#include "CplaybackToolBar.h"
#include "DownloadTimeCheck.h"
#include "PreviewManager.h"
#include "ShowPopupTip.h"
#include "brantel/CDialogWithBottom.h"
#include "brantel/CModalTipDialog.h"
#include "garrow/GarrowTestHooks.h"
#include "hostlink/CommunicationWithOcx.h"
#include "suite/testing/SpinUntil.h"
#include "suite/testing/TestAppFolder.h"
#include "win32/Process.h"
#include "win32/Profile.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QPainter>
#include <QIcon>
#include <QPixmap>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPushButton>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <gtest/gtest.h>

#include <xcb/xproto.h>

#include <atomic>
#include <functional>
#include <memory>
#include <set>

using suite::SpinUntil;

namespace {
// Points at the temporary application folder that main creates before any test runs; IniPath
// dereferences it, so the helpers below can only be used once main has set it.
suite::TestAppFolder<CPublicConfig> *g_appDir = nullptr;

// The settings file the program and the tests share, inside that temporary folder.
std::string IniPath()
{
    return g_appDir->Path().toStdString() + "/Vorla.ini";
}

// The program writes its settings on a thread of its own: what it set is
// in the file before the test sets or reads the file itself.
void SetOpenSoundKey(const char *value)
{
    CPublicConfig::GetInstance()->FlushPendingWrites();
    // A null value removes the whole file rather than one key, so the key is absent and any other
    // key in it goes as well.
    if (value) {
        win32::WritePrivateProfileString("Ability", "openSound", value, IniPath().c_str());
    } else {
        // Removing the file is how a test gets the "key absent" state that makes InitMainWindow
        // ask the sound question.
        QFile::remove(QString::fromStdString(IniPath()));
    }
}

std::string OpenSoundValue()
{
    CPublicConfig::GetInstance()->FlushPendingWrites();
    std::string value;
    // Answers "absent" when the key cannot be read, so a missing key fails a comparison with "0"
    // or "1" instead of matching an empty string.
    if (!win32::ReadProfileValue(IniPath(), "Ability", "openSound", &value))
        return "absent";
    return value;
}
} // namespace

// Friend of the window: reaches the members the tests arrange or read.
class CMainWindowTest : public ::testing::Test {
protected:
    // Each test starts with openSound set to "1", so InitMainWindow asks no sound question unless
    // the test clears the key first; the tip history is emptied so a tip from an earlier test is
    // never read as this one's.
    void SetUp() override
    {
        SetOpenSoundKey("1");
        garrow_test::ClearTipHistory();
    }
    // The sound-dialog hook is static and its lambdas capture test locals by reference, so it is
    // cleared after every test before those locals are gone.
    void TearDown() override { CMainWindow::SetSoundDialogHookForTest(nullptr); }

    // Runs the start-up show and then the one-time initialisation, the same order the construction
    // test uses; with the key at "1" from SetUp, no question is asked and this returns without
    // waiting on a dialog.
    std::unique_ptr<CMainWindow> MakeInitialised()
    {
        auto window = std::make_unique<CMainWindow>();
        window->ShowAtStart();
        window->InitMainWindow();
        return window;
    }
    // Builds the date-range dialog and its content straight into the window's members and always
    // shows it; `open` sets only the flag that minimise and restore consult, so a shown dialog can
    // be marked closed. The tests delete the dialog themselves unless hiding the window has
    // already destroyed it.
    static void OpenRangeDialog(CMainWindow &w, bool open)
    {
        w.m_pDateRangeDlg = new Brantel::CDialogWithBottom();
        w.m_pDownloadTimeCheck = new DownloadTimeCheck(w.m_pDateRangeDlg);
        w.m_pDateRangeDlg->SetContentWnd(w.m_pDownloadTimeCheck);
        w.m_bDateRangeDlgShow = open;
        w.m_pDateRangeDlg->show();
    }
    static Brantel::CDialogWithBottom *RangeDialog(CMainWindow &w) { return w.m_pDateRangeDlg; }
    static DownloadTimeCheck *RangeContent(CMainWindow &w) { return w.m_pDownloadTimeCheck; }
    static time_t PlayBeginTime(CMainWindow &w) { return w.m_tPlayBeginTime; }
    static time_t ShownPlayTime(CMainWindow &w) { return w.m_tShownPlayTime; }
    static void SetPlayMode(CMainWindow &w, int mode) { w.m_ePlayMode = mode; }
    // Only compared for identity, to show the search thread is not replaced; it is never
    // dereferenced here.
    static QObject *SearchThread(CMainWindow &w) { return reinterpret_cast<QObject *>(w.m_pSearchThread); }
    // findChildren searches recursively, so this counts every descendant of type T; the tests use
    // it to prove that nothing was built twice.
    template <class T> static int Count(CMainWindow &w) { return w.findChildren<T *>().size(); }
    // Replaces the read that StartGetDeviceInfo performs for one device index; an empty function
    // leaves the window's own read in place.
    static void SetDeviceReader(CMainWindow &w, std::function<void(int, stDevDetailInfo *)> read)
    {
        w.m_deviceReaderForTest = std::move(read);
    }
    // Reads started but not yet finished; the tests wait for zero before the window is destroyed.
    static int DeviceReadsRunning(CMainWindow &w) { return w.m_deviceReads.Outstanding(); }
    static const std::map<int, stDevDetailInfo> &DeviceDetails(CMainWindow &w) { return w.m_mapDevDetailInfo; }
};

// ---- Program entry ----

TEST(VorlaImages, TheProgramIconLoadsInTheTaskBarSizes)
{
    // Both task-bar sizes must come back at exactly the requested size, not merely non-null.
    const QIcon icon(QString::fromLatin1(startup::kProgramIcon));
    for (int side : {16, 32}) {
        const QPixmap pixmap = icon.pixmap(side, side);
        ASSERT_FALSE(pixmap.isNull()) << side;
        EXPECT_EQ(pixmap.size(), QSize(side, side));
    }
}

TEST_F(CMainWindowTest, NotifyForwardsEachNonRepeatedKeyPressOnce)
{
    // The cast holds because main creates a GlobalApplication before any test runs.
    auto *app = static_cast<GlobalApplication *>(QCoreApplication::instance());
    QWidget target;
    int forwarded = 0;
    app->SetKeyForwarderForTest([&](QEvent *) { ++forwarded; });
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(&target, &press);
    // Until a main window is registered, a key press is delivered to its target but never
    // forwarded.
    EXPECT_EQ(forwarded, 0) << "no main window yet: delivered only";

    CMainWindow window;
    app->SetMainWindow(&window);
    QApplication::sendEvent(&target, &press);
    // An auto-repeated press and a release are sent after the real press; only the first is
    // forwarded, so the count ends at one.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&target, &repeat);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(&target, &release);
    EXPECT_EQ(forwarded, 1);
    // Both are reset so later tests neither forward keys to this destroyed window nor call the
    // counter that captures `forwarded`.
    app->SetMainWindow(nullptr);
    app->SetKeyForwarderForTest(nullptr);
}

TEST_F(CMainWindowTest, FilterTurnsTheWindowsUnmapAndMapIntoDialogVisibility)
{
    CMainWindow window;
    window.ShowAtStart();
    OpenRangeDialog(window, true);
    CocoaNativeEventFilter filter(&window);
    // Builds raw XCB events by hand: an unmap and a map for this window, plus an unmap for the
    // window whose id is one higher.
    xcb_unmap_notify_event_t unmap{};
    unmap.response_type = XCB_UNMAP_NOTIFY;
    unmap.window = xcb_window_t(window.winId());
    xcb_map_notify_event_t map{};
    // The high bit of response_type marks an event sent by another client; the filter must mask it
    // off to recognise this as a map.
    map.response_type = XCB_MAP_NOTIFY | 0x80; // sent by another client
    map.window = unmap.window;
    xcb_unmap_notify_event_t other = unmap;
    other.window = unmap.window + 1;

    // The filter returns false for every event, so Qt still handles each one; its only effect is
    // on the dialog's visibility.
    EXPECT_FALSE(filter.nativeEventFilter("xcb_generic_event_t", &other, nullptr));
    EXPECT_TRUE(RangeDialog(window)->isVisible()) << "another window's unmap";
    EXPECT_FALSE(filter.nativeEventFilter("xcb_generic_event_t", &unmap, nullptr));
    EXPECT_FALSE(RangeDialog(window)->isVisible());
    EXPECT_FALSE(filter.nativeEventFilter("xcb_generic_event_t", &map, nullptr));
    EXPECT_TRUE(RangeDialog(window)->isVisible());
    // The same unmap bytes, but under a non-XCB type name; the filter does not read them, so the
    // dialog stays visible.
    EXPECT_FALSE(filter.nativeEventFilter("windows_generic_MSG", &unmap, nullptr));
    EXPECT_TRUE(RangeDialog(window)->isVisible()) << "other event types are not read";
    delete RangeDialog(window);
}

// ---- Construction and initialisation ----

TEST_F(CMainWindowTest, HasANativeIdBeforeEmbeddingAndInitialisesOnce)
{
    // The window has a native id before it is shown, so a host can embed it by that id.
    CMainWindow window;
    EXPECT_TRUE(window.testAttribute(Qt::WA_NativeWindow));
    EXPECT_NE(window.winId(), WId(0));
    EXPECT_EQ(window.PreviewMgr(), nullptr) << "nothing before the show-window command";
    window.ShowAtStart();
    window.InitMainWindow();
    QObject *thread = SearchThread(window);
    PreviewManager *manager = window.PreviewMgr();
    ASSERT_NE(window.Grid(), nullptr);
    ASSERT_NE(manager, nullptr);
    // A second show-window command and a second InitMainWindow must build no second grid, preview
    // manager, tool bar or search thread.
    emit window.Communication()->SigShowWindow();
    window.InitMainWindow();
    // Lets any work queued by the signal run before the counts are taken.
    QCoreApplication::processEvents();
    EXPECT_EQ(Count<CMultiPlayWndManger>(window), 1);
    EXPECT_EQ(window.PreviewMgr(), manager);
    EXPECT_EQ(Count<CMainToolBar>(window), 1);
    EXPECT_EQ(SearchThread(window), thread);
}

TEST_F(CMainWindowTest, SoundQuestionOnlyWithoutTheKeyAndEitherAnswerWritesIt)
{
    // before is the key's value ahead of the run (null removes the file); asked is how often the
    // question must appear; after is the value expected once the window has been initialised.
    struct Case {
        const char *before; // null: key absent
        bool confirm;
        int asked;
        const char *after;
    } cases[] = {
        {nullptr, true, 1, "1"},
        {nullptr, false, 1, "0"},
        {"0", true, 0, "0"},
        {"1", false, 0, "1"},
    };
    for (const Case &c : cases) {
        SetOpenSoundKey(c.before);
        int asked = 0;
        // The hook gets the dialog before it waits for an answer; the click is posted with a zero
        // timer so it runs inside the loop that waits, not before that loop starts.
        CMainWindow::SetSoundDialogHookForTest([&](QDialog *dialog) {
            ++asked;
            auto *tip = static_cast<Brantel::CModalTipDialog *>(dialog);
            EXPECT_EQ(tip->ContentText(), QStringLiteral("需要默认开启声音吗？"));
            QTimer::singleShot(0, tip,
                               [tip, &c] { (c.confirm ? tip->GetConfirmBtn() : tip->GetCancelBtn())->click(); });
        });
        // The window is never shown here; the question depends only on the key.
        CMainWindow window;
        window.InitMainWindow();
        EXPECT_EQ(asked, c.asked) << (c.before ? c.before : "absent");
        EXPECT_EQ(OpenSoundValue(), c.after) << (c.before ? c.before : "absent");
    }
}

TEST_F(CMainWindowTest, SoundQuestionStandsAtTheCentreOfTheWindow)
{
    // Two placements, one at the screen origin and one offset, so that centring cannot pass only
    // by accident at (0,0).
    const QRect cases[] = {{QPoint(0, 0), QSize(1024, 720)}, {QPoint(200, 150), QSize(1280, 800)}};
    for (const QRect &place : cases) {
        SCOPED_TRACE(place.x());
        SetOpenSoundKey(nullptr);
        CMainWindow window;
        window.setGeometry(place);
        window.show();
        QPoint windowCentre, questionCentre;
        CMainWindow::SetSoundDialogHookForTest([&](QDialog *dialog) {
            // The window's centre in global coordinates; for 1024x720 at the origin, QRect::center
            // gives (511,359), and the question's centre must lie within one pixel of it.
            windowCentre = QRect(window.mapToGlobal(QPoint(0, 0)), window.size()).center();
            questionCentre = QRect(dialog->pos(), dialog->size()).center();
            QTimer::singleShot(0, dialog, [&, dialog] {
                // Only the case at the origin saves a picture: the dialog's grab is painted onto
                // the window's grab at the dialog's offset from the window.
                if (place.topLeft().isNull()) {
                    QImage shot = window.grab().toImage();
                    QPainter(&shot).drawImage(dialog->mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0)),
                                              dialog->grab().toImage());
                    QDir().mkpath(QDir::currentPath() + QStringLiteral("/screenshots"));
                    shot.save(QDir::currentPath() + QStringLiteral("/screenshots/mainwindow_sound_question.png"));
                }
                static_cast<Brantel::CModalTipDialog *>(dialog)->GetCancelBtn()->click();
            });
        });
        window.InitMainWindow();
        EXPECT_LE((questionCentre - windowCentre).manhattanLength(), 1)
            << questionCentre.x() << "," << questionCentre.y() << " vs " << windowCentre.x() << "," << windowCentre.y();
    }
}

// Commands that arrive while the question is open must wait for initialisation to finish and then
// run with the preview manager already in place.
TEST_F(CMainWindowTest, CommandsArrivingDuringTheQuestionRunAfterTheInitialisation)
{
    SetOpenSoundKey(nullptr);
    std::unique_ptr<CMainWindow> window(new CMainWindow());
    std::vector<bool> managerSeen;
    int asked = 0;
    CMainWindow::SetSoundDialogHookForTest([&](QDialog *dialog) {
        ++asked;
        auto *tip = static_cast<Brantel::CModalTipDialog *>(dialog);
        QTimer::singleShot(0, tip, [&, tip] {
            // A second show-window command and two page commands while the
            // question is open.
            emit window->Communication()->SigShowWindow();
            for (int i = 0; i < 2; ++i)
                window->RunOrHoldPageCommand([&] { managerSeen.push_back(window->PreviewMgr() != nullptr); });
            // The confirm click is posted after the commands, so they are already held when the
            // question closes.
            QTimer::singleShot(0, tip, [tip] { tip->GetConfirmBtn()->click(); });
        });
    });
    EXPECT_FALSE(window->IsInitialising());
    window->InitMainWindow();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(window->IsInitialising());
    // Both held commands ran, and both saw the manager, so they ran after the initialisation and
    // not while it was still in progress.
    EXPECT_EQ(managerSeen, std::vector<bool>({true, true}));
    QCoreApplication::processEvents();
    // The repeated show-window command did not build a second grid.
    EXPECT_EQ(Count<CMultiPlayWndManger>(*window), 1);
    bool ranAtOnce = false;
    // Once initialisation is over, a page command runs at once instead of being held.
    window->RunOrHoldPageCommand([&] { ranAtOnce = true; });
    EXPECT_TRUE(ranAtOnce);
}

// ---- Teardown ----

TEST_F(CMainWindowTest, DestroyedWithWorkerPausedDeviceThreadBusyAndEventsQueued)
{
    QSemaphore entered, go;
    auto window = MakeInitialised();
    // The reader signals that it has started and then blocks for up to one second, because `go` is
    // never released; it is still running when the window is destroyed.
    SetDeviceReader(*window, [&](int, stDevDetailInfo *) {
        entered.release();
        go.tryAcquire(1, 1000); // still running when the window goes
    });
    // Fifty web requests are queued so that teardown also meets events that have not yet been
    // handled.
    for (int i = 0; i < 50; ++i)
        window->SendRequestToWeb(QStringLiteral("{\"eventName\":\"E%1\"}").arg(i));
    window->StartGetDeviceInfo(0);
    entered.acquire();
    QElapsedTimer timer;
    timer.start();
    window.reset();
    // Destruction must end within ten seconds even with the read still blocked and the requests
    // still queued.
    EXPECT_LT(timer.elapsed(), 10000);
}

TEST_F(CMainWindowTest, DeviceDetailsAreReadOffTheGuiThreadAndComeBackOnIt)
{
    auto window = MakeInitialised();
    const Qt::HANDLE gui = QThread::currentThreadId();
    std::atomic<bool> readOnGui{false};
    std::atomic<int> reads{0};
    // Any read on the GUI thread sets the flag for good; the serial records the index and the read
    // count, so the first read gives "D3-0" and the second "D3-1".
    SetDeviceReader(*window, [&](int index, stDevDetailInfo *detail) {
        readOnGui = readOnGui || QThread::currentThreadId() == gui;
        detail->strDevSerial = QStringLiteral("D%1-%2").arg(index).arg(reads++);
    });
    window->StartGetDeviceInfo(3);
    EXPECT_TRUE(SpinUntil([&] { return DeviceDetails(*window).count(3) == 1; }));
    window->StartGetDeviceInfo(3);
    // Waiting for "D3-1" proves that the second read for the same index replaced the stored
    // record.
    EXPECT_TRUE(SpinUntil([&] { return DeviceDetails(*window).at(3).strDevSerial == QStringLiteral("D3-1"); }));
    EXPECT_FALSE(readOnGui);
    // Without an operator the engine read leaves the record as it was.
    SetDeviceReader(*window, nullptr);
    window->StartGetDeviceInfo(4);
    EXPECT_TRUE(SpinUntil([&] { return DeviceDetails(*window).count(4) == 1; }));
    EXPECT_EQ(DeviceDetails(*window).at(4).strDevSerial, QString());
    // All reads are allowed to finish, so none is still running when the window is destroyed at
    // the end of the test.
    EXPECT_TRUE(SpinUntil([&] { return DeviceReadsRunning(*window) == 0; }));
}

// A device's read waits for the device; the engine's tasks on the shared
// pool must not wait for it, nor it for them.
TEST_F(CMainWindowTest, DeviceReadsRunWhileTheSharedPoolIsBusy)
{
    auto window = MakeInitialised();
    QThreadPool *shared = QThreadPool::globalInstance();
    QSemaphore gate;
    std::atomic<int> blocking{0};
    // Fills every thread of the global pool with a task blocked on `gate`.
    for (int i = 0; i < shared->maxThreadCount(); ++i)
        shared->start([&] {
            ++blocking;
            gate.acquire();
        });
    // Waits until every task has started, so the pool really is full before the read begins.
    ASSERT_TRUE(SpinUntil([&] { return blocking == shared->maxThreadCount(); }));
    std::atomic<int> reads{0};
    SetDeviceReader(*window, [&](int, stDevDetailInfo *) { ++reads; });
    window->StartGetDeviceInfo(2);
    // The read finishes while the shared pool is still blocked, so device reads do not depend on
    // that pool.
    EXPECT_TRUE(SpinUntil([&] { return reads == 1; }));
    // The pool is released and drained so later tests get it back empty.
    gate.release(shared->maxThreadCount());
    shared->waitForDone();
    EXPECT_TRUE(SpinUntil([&] { return DeviceDetails(*window).count(2) == 1; }));
}

// ---- Play area ----

TEST_F(CMainWindowTest, SwitchingModesKeepsOneOfEachWithTheRightOnesVisible)
{
    auto window = MakeInitialised();
    // After each switch of mode: exactly one grid, at most one of each bar, the live tool bar
    // visible only in mode 0, and the playback and time bars visible only in mode 1 whenever they
    // exist.
    auto check = [&](int mode) {
        EXPECT_EQ(window->PlayMode(), mode);
        EXPECT_EQ(Count<CMultiPlayWndManger>(*window), 1);
        EXPECT_LE(Count<CMainToolBar>(*window), 1);
        EXPECT_LE(Count<CplaybackToolBar>(*window), 1);
        EXPECT_LE(Count<CAnimationProgressBar>(*window), 1);
        EXPECT_EQ(window->MainToolBar()->isVisible(), mode == 0);
        if (window->PlaybackToolBar()) {
            EXPECT_EQ(window->PlaybackToolBar()->isVisible(), mode == 1);
            EXPECT_EQ(window->TimeBar()->isVisible(), mode == 1);
        }
    };
    check(0);
    // A fixed size and one pass of events settle the layout before the pictures are taken.
    window->resize(1111, 830);
    QCoreApplication::processEvents();
    // Kept beside the test as pictures of both arrangements.
    window->grab().save(QStringLiteral("mainwindow-live.png"));
    // The PTZ panel is opened in live view; after the switch to playback it must no longer be
    // visible.
    window->MainToolBar()->TogglePtzPanel();
    window->CreatePlayArea(1);
    check(1);
    QCoreApplication::processEvents();
    window->grab().save(QStringLiteral("mainwindow-playback.png"));
    EXPECT_FALSE(window->MainToolBar()->PtzPanel() && window->MainToolBar()->PtzPanel()->isVisible());
    // Switching back and forth checks that rebuilding either mode leaves no duplicate widgets.
    window->CreatePlayArea(0);
    check(0);
    window->CreatePlayArea(1);
    check(1);
}

TEST_F(CMainWindowTest, ModeTwoBuildsNothingButIsTheMode)
{
    auto window = MakeInitialised();
    // Counts every descendant widget, so any widget built by mode 2 would change the number.
    const int before = window->findChildren<QWidget *>().size();
    window->CreatePlayArea(2);
    EXPECT_EQ(window->PlayMode(), 2);
    EXPECT_EQ(window->findChildren<QWidget *>().size(), before);
    EXPECT_EQ(window->PlaybackToolBar(), nullptr);
}

TEST_F(CMainWindowTest, SpaceTogglesPlayPauseOnlyInPlaybackWithItsBar)
{
    auto window = MakeInitialised();
    PreviewManager::OperMap *opers = nullptr;
    // Hands back a pointer to the manager's operator map, which is read after each key press.
    window->PreviewMgr()->GetPlayOperMap(opers);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    // In live view, space reaches no play operator.
    QApplication::sendEvent(window.get(), &space);
    EXPECT_TRUE(opers->empty()) << "live view: nothing";
    window->CreatePlayArea(1);
    // Even an auto-repeated space is acted on in playback, unlike the application's key
    // forwarding, which drops repeats.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(window.get(), &repeat);
    EXPECT_EQ(opers->size(), 1u) << "the selected window's operator got the play/pause";
}

TEST_F(CMainWindowTest, HidingDestroysTheRangeDialogAndClearsItsContent)
{
    auto window = MakeInitialised();
    OpenRangeDialog(*window, true);
    window->hide();
    EXPECT_EQ(RangeDialog(*window), nullptr);
    EXPECT_EQ(RangeContent(*window), nullptr);
    // Runs after hiding, when the content pointer is already null, so it has to cope with null.
    window->ApplyMonthRecordDays(stMonthRecordInfo()); // reads the content pointer
}

TEST_F(CMainWindowTest, MinimiseAndRestoreHideAndShowOnlyAnOpenDialog)
{
    // With open false, the dialog is still shown by OpenRangeDialog; only the flag decides whether
    // restoring brings it back.
    for (bool open : {true, false}) {
        auto window = MakeInitialised();
        OpenRangeDialog(*window, open);
        // Minimising hides the dialog whatever the flag says; restoring, or making the window
        // active, shows it again only when the flag is set.
        window->setWindowState(Qt::WindowMinimized);
        EXPECT_FALSE(RangeDialog(*window)->isVisible());
        window->setWindowState(Qt::WindowNoState);
        EXPECT_EQ(RangeDialog(*window)->isVisible(), open);
        window->setWindowState(Qt::WindowActive);
        EXPECT_EQ(RangeDialog(*window)->isVisible(), open);
        delete RangeDialog(*window);
    }
}

// Every tip stands eighty pixels above the window's centre from the start:
// the window's own tips and the pop-up tips of the engine and the play
// windows, also when it was placed as a host places it, with no move of its
// own, and after a move; while the play area is full screen, over the area.
TEST_F(CMainWindowTest, EveryTipStandsOverTheWindowFromTheStart)
{
    // A host's placement reaches the window without a move event.
    struct NoMoves : QObject {
        // Returning true for Move events swallows them, so the geometry change arrives as a host's
        // placement would, without a move event.
        bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::Move; }
    };
    // Each case shows its tip and answers the window it should stand over.
    using Tip = std::function<QWidget *(CMainWindow &)>;
    // The window's own error tip; it is expected over the window.
    const Tip windowTip = [](CMainWindow &w) -> QWidget * {
        w.ShowResultError(0, QStringLiteral("x"));
        return &w;
    };
    const Tip popupTip = [](CMainWindow &w) -> QWidget * {
        // A pop-up tip from the free function, which also must stand over the main window.
        ShowPopupTip(QStringLiteral("未找到下载器"), 3000);
        return &w;
    };
    const struct {
        const char *what;
        bool hostPlaced;
        Tip tip;
    } cases[] = {
        {"window's tip, placed by a host", true, windowTip},
        {"pop-up tip, placed by a host", true, popupTip},
        {"window's tip, moved", false, windowTip},
        {"pop-up tip, moved", false, popupTip},
        {"pop-up tip, play area full screen", true,
         [](CMainWindow &w) -> QWidget * {
             // In this case the live area is built and put into full screen, so the tip is
             // expected over the play area, not over the window.
             w.CreatePlayArea(0);
             w.setFullScreen();
             ShowPopupTip(QStringLiteral("错误详情"), 3000);
             return w.PlayArea();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        garrow_test::ClearTipHistory();
        auto window = MakeInitialised();
        NoMoves noMoves;
        if (c.hostPlaced)
            window->installEventFilter(&noMoves);
        // For 240,200 500x340 the centre is (489,369), so the tip's centre is expected at
        // (489,289).
        window->setGeometry(240, 200, 500, 340);
        QCoreApplication::processEvents();
        // The geometry must have taken effect even when move events were swallowed.
        ASSERT_EQ(window->geometry(), QRect(240, 200, 500, 340));
        QWidget *over = c.tip(*window);
        // Waits until a tip has been recorded; the last one recorded is the one this case showed.
        ASSERT_TRUE(SpinUntil([] { return !garrow_test::TipHistory().empty(); }));
        const QPoint centre = garrow_test::TipHistory().back().geometry.center();
        const QPoint expected = over->geometry().center() - QPoint(0, 80);
        EXPECT_LE((centre - expected).manhattanLength(), 2)
            << centre.x() << "," << centre.y() << " for " << expected.x() << "," << expected.y();
        // Visible tips are expired so they do not linger into the next case.
        garrow_test::ExpireVisibleTips();
    }
}

// ---- Play-state operations ----

TEST_F(CMainWindowTest, AFuturePlayTimeIsNotShownYetBecomesTheBeginTime)
{
    auto window = MakeInitialised();
    window->CreatePlayArea(1);
    stPlayOperStatus status;
    status.iPlayState = 1;
    // A playing status one hour ahead becomes the begin time, but the shown time stays at zero.
    status.tPlayTime = time(nullptr) + 3600;
    window->UpdatePlaybackStatus(0, &status);
    EXPECT_EQ(PlayBeginTime(*window), status.tPlayTime);
    EXPECT_EQ(ShownPlayTime(*window), 0);
    // A time one hour back is shown, and it also replaces the later begin time.
    status.tPlayTime = time(nullptr) - 3600;
    window->UpdatePlaybackStatus(0, &status);
    EXPECT_EQ(ShownPlayTime(*window), status.tPlayTime);
    EXPECT_EQ(PlayBeginTime(*window), status.tPlayTime);
}

TEST_F(CMainWindowTest, TheCompactLiveViewIsPolledAsALiveView)
{
    auto window = MakeInitialised();
    window->CreatePlayArea(0);
    // The mode is set to 2 after building the live area, so the live tool bar and its buttons
    // exist for the status to update.
    SetPlayMode(*window, 2);
    ASSERT_NE(window->MainToolBar(), nullptr);
    auto *recordAll = window->MainToolBar()->findChild<QAbstractButton *>(QStringLiteral("tBtn_RecordAll"));
    auto *fisheye = window->MainToolBar()->findChild<QAbstractButton *>(QStringLiteral("tBtn_Fec"));
    ASSERT_TRUE(recordAll && fisheye);
    for (bool on : {true, false}) {
        stPlayOperStatus status;
        status.iPlayState = 1;
        status.tPlayTime = time(nullptr) - 3600;
        status.bAnyRecording = on;
        status.bFishEye = on;
        // The status flags check and uncheck the record-all and fisheye buttons in both
        // directions.
        window->UpdatePlaybackStatus(0, &status);
        EXPECT_EQ(recordAll->isChecked(), on);
        EXPECT_EQ(fisheye->isChecked(), on);
        // A time in the past does not set a begin or shown time while the mode is 2.
        EXPECT_EQ(PlayBeginTime(*window), 0) << "a live time is no playback begin";
        EXPECT_EQ(ShownPlayTime(*window), 0);
    }
}

TEST_F(CMainWindowTest, PlayErrorsAreReportedOnlyForTheListedCodes)
{
    // Thirteen of the codes from 0 to 40 must give a report; every other code must give an empty
    // string.
    const std::set<int> listed = {1, 3, 4, 5, 6, 10, 11, 13, 19, 21, 27, 28, 29};
    for (int code = 0; code <= 40; ++code) {
        stPlayResultParam result(code, 0, 7);
        const QString report = CMainWindow::BuildPlayErrorReport(result, QStringLiteral("why"));
        EXPECT_EQ(!report.isEmpty(), listed.count(code) == 1) << code;
        if (!report.isEmpty()) {
            // Every non-empty report carries this tag.
            EXPECT_TRUE(report.contains(QStringLiteral("9_4_0098"))) << report.toStdString();
        }
    }
}

TEST_F(CMainWindowTest, FindPlayingWndEndsAndLeavesTheIndexWhenNothingPlays)
{
    auto window = MakeInitialised();
    int index = 3;
    // With nothing playing, the index passed in comes back unchanged.
    window->FindPlayingWnd(&index);
    EXPECT_EQ(index, 3);
    // Every playing window busy for the grid's walk: still ends.
    window->Grid()->SetWndStatusText(2, QString(), true, false, 1);
    // Only two things are required here: the call returns, and the index is either the marked
    // window or the one passed in.
    window->FindPlayingWnd(&index);
    EXPECT_TRUE(index == 2 || index == 3);
}

TEST_F(CMainWindowTest, PresetsOfClassOneChannelsTakeSerialAndCode)
{
    std::map<int, stCameraInfo> channels;
    for (int cls : {GB_CODE_DEV, VEL_DEV}) {
        // Channels are keyed by class, and each channel id is "C" plus its class, so preset i
        // matches the channel of class i.
        stCameraInfo &camera = channels[cls];
        camera.iDeviceClass = cls;
        camera.strChannelId = QStringLiteral("C%1").arg(cls);
        camera.strDeviceSerial = QStringLiteral("S%1").arg(cls);
        camera.strChannelCode = QStringLiteral("K%1").arg(cls);
    }
    std::map<int, stPresetInfo> presets;
    for (int i : {0, 1, 2})
        presets[i].channelId = QStringLiteral("C%1").arg(i);
    // Only preset 1 takes its channel's serial and code; preset 0's channel is class 0, and preset
    // 2 has no channel at all.
    CMainWindow::FillPresetChannels(presets, channels);
    EXPECT_EQ(presets[1].deviceSerial, QStringLiteral("S1"));
    EXPECT_EQ(presets[1].channelCode, QStringLiteral("K1"));
    EXPECT_TRUE(presets[0].deviceSerial.isEmpty()) << "class 0 keeps its own";
    EXPECT_TRUE(presets[2].channelCode.isEmpty()) << "no such channel";

    auto window = MakeInitialised();
    // The filled list must reach the PTZ panel, where entry 1 is looked up.
    window->ApplyPresetList(presets);
    ASSERT_TRUE(window->MainToolBar()->PtzPanel()->Entry(1)) << "the list reached the PTZ panel";
}

TEST_F(CMainWindowTest, ResultErrorShowsTheTextAndReplacesOnlyItsCodeMarks)
{
    struct Case {
        const char *message;
        const char *shown;
    } cases[] = {
        {"plain", "plain"},
        {"code %d here", "code 42 here"},
        {"%s%n%x", "%s%n%x"},
        {"%d and %d, 100%", "42 and 42, 100%"},
    };
    // Only %d is replaced by the code; other % sequences, including a bare trailing %, are left as
    // they are, so "%d and %d, 100%" gives "42 and 42, 100%".
    for (const Case &c : cases)
        EXPECT_EQ(CMainWindow::ResultErrorText(42, QString::fromUtf8(c.message)).toStdString(), c.shown);
}

// ---- Voice talk and tool visibility ----

TEST_F(CMainWindowTest, ShowMainToolHidesOnlyTheOtherModesBars)
{
    auto window = MakeInitialised();
    window->ShowMainTool(true);
    EXPECT_TRUE(window->MainToolBar()->isVisible());
    // In live view, hiding the tools leaves the live bar visible.
    window->ShowMainTool(false);
    EXPECT_TRUE(window->MainToolBar()->isVisible()) << "live view keeps its bar";
    window->CreatePlayArea(1);
    // In playback, showing the tools shows the playback bar and hides the live one.
    window->ShowMainTool(true);
    EXPECT_TRUE(window->PlaybackToolBar()->isVisible());
    EXPECT_FALSE(window->MainToolBar()->isVisible());
}

TEST_F(CMainWindowTest, TalkOnAWindowThatDoesNotPlayShowsTheHint)
{
    auto window = MakeInitialised();
    stCmd request;
    request.iWndIndex = 1;
    window->StartTalk(request);
    // Talking on window 1, which is not playing, sets that window's state to 2 and shows the hint.
    EXPECT_EQ(window->Grid()->GetWndStateMap()[1], 2);
    // Stopping the talk removes the hint again.
    window->StopTalk(1);
    EXPECT_FALSE(window->Grid()->IsWndTalkTipShown(1));
}

int main(int argc, char **argv)
{
    // Declared before the application, so the folder outlives it; tests reach the folder through
    // g_appDir.
    suite::TestAppFolder<CPublicConfig> appDir;
    g_appDir = &appDir;
    // The application object must exist before the tests run: the tests cast
    // QCoreApplication::instance to GlobalApplication and create widgets.
    GlobalApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
