/*
 * Tests CPartModalDialog, which lies over one cover widget of a window and blocks input only
 * there. The fixture builds a 400x300 window with a 200x100 cover at (10,20) and an unrelated
 * button outside it at (250,20). Exec runs a wait that Quit or close ends, and the tests act
 * inside that wait through zero-delay single-shot timers. The dialog is made either from the cover
 * widget directly or from a property name looked up among a widget's ancestors.
 */
#include "pellix/dialogs/CPartModalDialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using Pellix::CPartModalDialog;

class PartModalDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(400, 300);
        cover = new QWidget(&window);
        cover->setGeometry(10, 20, 200, 100);
        other = new QPushButton(QStringLiteral("other"), &window);
        other->setGeometry(250, 20, 100, 30);
        window.show();
    }
    QWidget window;
    QWidget* cover = nullptr;
    QPushButton* other = nullptr;
};

TEST_F(PartModalDialogTest, LiesOverTheCoverWidgetAndFollowsIt)
{
    // The dialog is parented to the cover's parent and takes the cover's geometry. It then follows
    // the cover's moves and resizes.
    auto* dialog = new CPartModalDialog(cover);
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_EQ(dialog->geometry(), cover->geometry());
    cover->move(30, 40);
    EXPECT_EQ(dialog->pos(), QPoint(30, 40));
    cover->resize(120, 80);
    EXPECT_EQ(dialog->size(), QSize(120, 80));
    ASSERT_NE(dialog->GetLabel(), nullptr);
}

TEST_F(PartModalDialogTest, BlocksOnlyItsPartOfTheWindow)
{
    auto* dialog = new CPartModalDialog(cover);
    QSignalSpy pressed(dialog, &CPartModalDialog::SignalMousePressed);
    QSignalSpy clicked(other, &QPushButton::clicked);
    QWidget* hit = nullptr;
    // The zero-delay timer fires only once Exec's loop is running, so the clicks happen during the
    // wait. With the dialog as its context, the timer is dropped if the dialog goes first.
    QTimer::singleShot(0, dialog, [&] {
        // Inside Exec(): the covered area is the dialog's; the rest still works.
        const QPoint centre = cover->geometry().center();
        // The widget found at the cover's centre must be the dialog or one of its children, which
        // shows the dialog lies on top of the cover.
        hit = window.childAt(centre);
        if (hit) {
            QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFrom(&window, centre));
        }
        QTest::mouseClick(other, Qt::LeftButton);
        dialog->Quit();
    });
    dialog->Exec();
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit == dialog || dialog->isAncestorOf(hit));
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(dialog->isVisible());  // Quit ends the wait, not the dialog
    EXPECT_FALSE(dialog->IsExecuting());
}

TEST_F(PartModalDialogTest, QuitWithoutExecOnlySignals)
{
    auto* dialog = new CPartModalDialog(cover);
    QSignalSpy quit(dialog, &CPartModalDialog::SignalQuitEventLoop);
    // Without Exec, Quit only emits SignalQuitEventLoop and never shows the dialog.
    dialog->Quit();
    EXPECT_EQ(quit.count(), 1);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(PartModalDialogTest, CloseDuringExecEndsTheWaitAndDeletesTheDialog)
{
    QPointer<CPartModalDialog> dialog = new CPartModalDialog(cover);
    QTimer::singleShot(0, dialog, [&] { dialog->close(); });
    // A safety net so a regression fails instead of hanging.
    QTimer safety;  // local: it must not fire after the test
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [&] {
        if (dialog) {
            dialog->Quit();
        }
    });
    safety.start(5000);
    dialog->Exec();
    // Closing deletes the dialog with deleteLater, so the deferred deletes are flushed before the
    // QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(PartModalDialogTest, CloseOutsideExecDeletesIt)
{
    QPointer<CPartModalDialog> dialog = new CPartModalDialog(cover);
    dialog->show();
    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(PartModalDialogTest, PropertyFormCoversTheMarkedAncestor)
{
    auto* inner = new QWidget(cover);
    auto* innermost = new QWidget(inner);
    // The window's property is false and the cover's is true. Walking up from the innermost
    // widget, the cover is taken as the ancestor to cover.
    window.setProperty("blockMe", false);
    cover->setProperty("blockMe", true);
    auto* dialog = new CPartModalDialog(QStringLiteral("blockMe"), innermost);
    EXPECT_EQ(dialog->GetCoverWidget(), cover);
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_EQ(dialog->geometry(), cover->geometry());
}

TEST_F(PartModalDialogTest, PropertyFormWithoutAMatchCoversNothing)
{
    auto* inner = new QWidget(cover);
    // With no match there is no cover, and the dialog is parented to the given widget. Exec
    // returns without showing anything.
    QPointer<CPartModalDialog> dialog = new CPartModalDialog(QStringLiteral("absent"), inner);
    EXPECT_EQ(dialog->GetCoverWidget(), nullptr);
    EXPECT_EQ(dialog->parentWidget(), inner);
    ASSERT_NE(dialog->GetLabel(), nullptr);
    dialog->Exec();  // returns at once
    EXPECT_FALSE(dialog->isVisible());

    CPartModalDialog orphan(QStringLiteral("absent"), nullptr);
    // The dialog lives on the stack, so delete-on-close is turned off to keep a close from
    // deleting it.
    orphan.setAttribute(Qt::WA_DeleteOnClose, false);
    orphan.Exec();
    EXPECT_EQ(orphan.GetCoverWidget(), nullptr);
}

}  // namespace
