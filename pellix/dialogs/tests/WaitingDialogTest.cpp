/*
 * Tests the waiting dialogs. CChaseDialog's exec() must end on stop requests, on close and on the
 * immediate stop. Its progress text, size and close button are checked too.
 * CWaitWatcher::RunAndWait() must return only once the given member function has finished, even
 * when its box is ended early. For CCancelDialog, a cancel switches the dialog to its cancelling
 * text and keeps it open. Timers queued before exec() act inside the modal loop, which is how the
 * tests reach the boxes.
 */
#include "pellix/dialogs/CCancelDialog.h"
#include "pellix/dialogs/CChaseDialog.h"
#include "pellix/dialogs/CMovieLabel.h"
#include "pellix/dialogs/CWaitWatcher.h"
#include "pellix/foundation/CLabel.h"
#include "pellix/foundation/CPushButton.h"
#include "suite/testing/BusyMachine.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <atomic>
#include <thread>

namespace {

using Pellix::CCancelDialog;
using Pellix::CChaseDialog;
using Pellix::CWaitWatcher;

TEST(ChaseDialogTest, StopRequestsEndExecWithTheirResult)
{
    {
        CChaseDialog box;
        // The stop is requested 100 ms after exec() starts; exec() must then return Rejected
        // within one poll interval plus the allowed lateness.
        QTimer::singleShot(100, &box, &CChaseDialog::OnStopChaseByReject);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(box.exec(), QDialog::Rejected);
        // The request is seen at the next poll, twice a second.
        EXPECT_LE(clock.elapsed(), 100 + 500 + suite::kBusyMachineLateness.count());
    }
    {
        CChaseDialog box;
        QTimer::singleShot(0, &box, &CChaseDialog::OnStopChaseByAccept);
        EXPECT_EQ(box.exec(), QDialog::Accepted);
    }
    {
        CChaseDialog box;
        bool returnedAtOnce = false;
        QTimer::singleShot(0, &box, [&box, &returnedAtOnce] {
            // The immediate stop hides the box within the call itself, which the flag records
            // before control goes back to exec().
            box.OnImmediatelyStopChase();
            returnedAtOnce = !box.isVisible();
        });
        EXPECT_EQ(box.exec(), QDialog::Accepted);
        EXPECT_TRUE(returnedAtOnce);
    }
}

TEST(ChaseDialogTest, CloseWhileWaitingEndsExec)
{
    CChaseDialog box;
    QTimer::singleShot(0, &box, [&box] { box.close(); });
    EXPECT_EQ(box.exec(), QDialog::Rejected);
}

TEST(ChaseDialogTest, ProgressTextAndCloseButton)
{
    CChaseDialog box(nullptr, QString(), QStringLiteral("Filtering"), true);
    // The fourth constructor argument set to true shows the close button; "quiet" below uses the
    // defaults and has none.
    EXPECT_EQ(box.size(), QSize(150, 120));
    EXPECT_EQ(box.GetTextLabel()->text(), QStringLiteral("Filtering"));
    EXPECT_TRUE(box.GetTextLabel()->isVisibleTo(&box));
    EXPECT_TRUE(box.GetMovieLabel()->GetOverlayText().isEmpty());  // not drawn across the animation
    box.OnSetProgressValue(42);
    EXPECT_EQ(box.GetMovieLabel()->text(), QStringLiteral("42%"));
    // Once a progress value is shown, the plain text label is hidden.
    EXPECT_FALSE(box.GetTextLabel()->isVisibleTo(&box));
    box.OnSetProgressValue(101);
    box.OnSetProgressValue(-1);
    // 101 and −1 fall outside 0–100 and leave the shown "42%" unchanged.
    EXPECT_EQ(box.GetMovieLabel()->text(), QStringLiteral("42%"));

    box.show();
    EXPECT_TRUE(box.GetCloseButton()->isVisible());
    // With width 150, x = 121 puts the close button near the top-right corner.
    EXPECT_EQ(box.GetCloseButton()->pos(), QPoint(121, 5));
    QSignalSpy cancel(&box, &CChaseDialog::SignalCancel);
    box.GetCloseButton()->click();
    EXPECT_EQ(cancel.count(), 1);
    // The close button only signals a cancel; it does not close the box.
    EXPECT_TRUE(box.isVisible());

    CChaseDialog quiet;
    quiet.show();
    EXPECT_FALSE(quiet.GetCloseButton()->isVisible());
}

class Work : public QObject {
public:
    // Run() busy-waits until release is set by the test's GUI-thread timers, so the flags are
    // atomic. It returns 7 only to give the watcher a result type.
    int Run()
    {
        started = true;
        while (!release) {
            std::this_thread::yield();
        }
        done = true;
        return 7;
    }
    void Quick() { done = true; }
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    std::atomic<bool> done{false};
};

TEST(WaitWatcherTest, ReturnsOnceTheWorkHasFinished)
{
    Work work;
    CWaitWatcher::Instance().RunAndWait(&work, &Work::Quick, nullptr, QString(), QStringLiteral("Wait"));
    EXPECT_TRUE(work.done);
}

TEST(WaitWatcherTest, BoxEndedFromOutsideStillWaitsForTheWork)
{
    Work work;
    QTimer::singleShot(0, [&work] {
        auto* box = qobject_cast<CChaseDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // The modal box found here is the one RunAndWait shows; ending it must not make RunAndWait
        // return before the work does.
        box->reject();
        // Let the work go a moment after the box has ended.
        QTimer::singleShot(50, box, [&work] { work.release = true; });
    });
    QTimer safety;  // never hang; local so it cannot fire after the test
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [&work] { work.release = true; });
    safety.start(5000);
    CWaitWatcher::Instance().RunAndWait(&work, &Work::Run, nullptr, QString(), QStringLiteral("Wait"));
    // done is set only after release, so this proves RunAndWait waited for the work and not just
    // for the box.
    EXPECT_TRUE(work.done);
}

TEST(CancelDialogTest, CancelShowsTheCancellingTextAndStaysOpen)
{
    CCancelDialog box(nullptr, QStringLiteral("Exporting..."), QStringLiteral("Cancelling..."));
    EXPECT_EQ(box.size(), QSize(400, 180));
    // Without an animation path the dialog has no movie label; the fourth argument below adds one.
    EXPECT_EQ(box.findChild<QLabel*>(QStringLiteral("ptr_movie_label")), nullptr);
    auto* text = box.findChild<QLabel*>(QStringLiteral("ptr_text_label"));
    ASSERT_NE(text, nullptr);
    box.show();
    // This dialog shows only a cancel button, not a confirm button.
    EXPECT_FALSE(box.GetConfirmBtn()->isVisible());
    ASSERT_TRUE(box.GetCancelBtn()->isVisible());
    QSignalSpy cancel(&box, &CCancelDialog::SignalCancel);
    box.GetCancelBtn()->click();
    EXPECT_EQ(cancel.count(), 1);
    EXPECT_FALSE(box.GetCancelBtn()->isVisible());
    EXPECT_EQ(text->text(), QStringLiteral("Cancelling..."));
    EXPECT_TRUE(box.isVisible());
    // The dialog stays open with result 0, so the caller decides when to close it after
    // cancelling.
    EXPECT_EQ(box.result(), 0);

    CCancelDialog animated(nullptr, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral(":/none.gif"));
    EXPECT_NE(animated.findChild<QLabel*>(QStringLiteral("ptr_movie_label")), nullptr);
}

}  // namespace
