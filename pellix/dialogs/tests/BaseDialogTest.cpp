/*
 * Tests CBaseDialog and CBaseDialogWithBottom. They cover the title-bar buttons and their
 * visibility, content placement, keys that must not close the dialog, the size button under both
 * maximise modes of the shared CWidgetMaximizeManager, and the bottom bar's buttons, result codes
 * and Enter handling. Buttons are found by object name. Modal results are checked by queueing a
 * click on a zero-delay timer before exec, which blocks until the dialog finishes.
 */
#include "pellix/dialogs/CBaseDialog.h"
#include "pellix/dialogs/CBaseDialogWithBottom.h"
#include "pellix/foundation/CPushButton.h"
#include "pellix/foundation/CTitleWidget.h"
#include "pellix/foundation/CWidgetMaximizeManager.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

using namespace Pellix;

// Finds a child button by its object name; returns null when no child has that name.
QPushButton* Child(QWidget* dialog, const char* name) { return dialog->findChild<QPushButton*>(QLatin1String(name)); }

// The dialog is frameless, and its close, minimize and size buttons are hidden after show. Showing
// close leaves size hidden. The close button gets the tooltip "Close", and extra title widgets are
// parented to the title bar.
TEST(CBaseDialog, TitleBarButtonsStartHidden)
{
    CBaseDialog dialog(nullptr);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("CBaseDialogClass"));
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    dialog.show();
    QPushButton* close = Child(&dialog, "m_pDialogCloseBtn");
    QPushButton* minimize = Child(&dialog, "m_pDialogMinBtn");
    ASSERT_TRUE(close && minimize);
    EXPECT_FALSE(close->isVisible());
    EXPECT_FALSE(minimize->isVisible());
    EXPECT_FALSE(dialog.GetSizeBtn()->isVisible());
    dialog.SetCloseBtnVisible(true);
    EXPECT_TRUE(close->isVisible());
    EXPECT_FALSE(dialog.GetSizeBtn()->isVisible());
    EXPECT_EQ(dialog.GetCloseBtn(), close);
    EXPECT_EQ(close->toolTip(), QStringLiteral("Close"));

    dialog.SetTitle(QStringLiteral("Devices"));
    EXPECT_EQ(dialog.GetTitle(), QStringLiteral("Devices"));
    auto* extra = new QLabel(QStringLiteral("extra"));
    dialog.AddTitleWidget(extra);
    EXPECT_EQ(extra->parentWidget(), dialog.findChild<CTitleWidget*>(QStringLiteral("m_pTitleWidget")));
    dialog.HideTitle();
    EXPECT_FALSE(dialog.findChild<CTitleWidget*>(QStringLiteral("m_pTitleWidget"))->isVisible());

    // Content goes into the content frame; a null one is refused.
    dialog.SetContentWnd(nullptr);
    // Null content is refused, so the content frame still has no layout.
    EXPECT_EQ(dialog.GetSetUpUiWidget()->layout(), nullptr);
    auto* content = new QLabel(QStringLiteral("content"));
    dialog.SetContentWnd(content);
    EXPECT_EQ(content->parentWidget(), dialog.GetSetUpUiWidget());
    EXPECT_EQ(dialog.GetSetUpUiWidget()->objectName(), QStringLiteral("m_pContentFrame"));
}

TEST(CBaseDialog, KeysNeverCloseItAndCloseButtonRejects)
{
    CBaseDialog dialog(nullptr);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());

    dialog.SetCloseBtnVisible(true);
    // The click is queued with delay 0 so it runs inside exec's event loop; closing this way
    // returns Rejected.
    QTimer::singleShot(0, dialog.GetCloseBtn(), &QPushButton::click);
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

TEST(CBaseDialog, SizeStatesFollowTheMaximiseMode)
{
    // Every dialog reads this one shared instance, so its mode is saved here and restored after
    // the loop. Only EXPECT checks come in between, so the restore always runs.
    const WidgetMaximizeMode saved = CUiSingleton<CWidgetMaximizeManager>::Instance().GetWidgetMaximizeMode();
    for (const WidgetMaximizeMode mode : {WidgetMaximizeFullScreen, WidgetMaximizeNormal}) {
        CUiSingleton<CWidgetMaximizeManager>::Instance().SetWidgetMaximizeMode(mode);
        CBaseDialog dialog(nullptr);
        dialog.show();
        EXPECT_FALSE(dialog.IsMaximize());
        EXPECT_EQ(dialog.GetSizeBtn()->objectName(), QStringLiteral("m_pFullSizeBtn"));
        EXPECT_EQ(dialog.GetSizeBtn()->toolTip(), QStringLiteral("Maximize"));
        dialog.Maximize();
        EXPECT_TRUE(dialog.IsMaximize());
        EXPECT_EQ(dialog.IsFullScreen(&dialog), mode == WidgetMaximizeFullScreen);
        EXPECT_EQ(dialog.IsMaximized(&dialog), mode != WidgetMaximizeFullScreen);
        // The title bar reports the change when it is resized.
        auto* title = dialog.findChild<CTitleWidget*>(QStringLiteral("m_pTitleWidget"));
        emit title->SignalWndSizeStatusChanged();
        EXPECT_EQ(dialog.GetSizeBtn()->objectName(), QStringLiteral("m_pNormalSizeBtn"));
        EXPECT_EQ(dialog.GetSizeBtn()->toolTip(), QStringLiteral("Restore Down"));

        // The size button toggles back through the title bar, once enabled there.
        dialog.SetSizeBtnVisible(true);
        // Before SetTitleDoubleClickEnable, this click leaves the dialog maximised. After it, the
        // next click restores the dialog and resets the button's name.
        dialog.GetSizeBtn()->click();
        EXPECT_TRUE(dialog.IsMaximize());
        dialog.SetTitleDoubleClickEnable(true);
        dialog.GetSizeBtn()->click();
        EXPECT_FALSE(dialog.IsMaximize());
        EXPECT_EQ(dialog.GetSizeBtn()->objectName(), QStringLiteral("m_pFullSizeBtn"));
    }
    CUiSingleton<CWidgetMaximizeManager>::Instance().SetWidgetMaximizeMode(saved);
}

TEST(CBaseDialogWithBottom, BottomBarAndResultCodes)
{
    CBaseDialogWithBottom dialog;
    dialog.show();
    // The bottom-bar dialog has a fixed size of 307 by 49, with minimum equal to maximum.
    EXPECT_EQ(dialog.size(), QSize(307, 49));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Form"));
    EXPECT_EQ(dialog.objectName(), QStringLiteral("CBaseDialogClass"));
    EXPECT_EQ(dialog.GetSetUpUiWidget()->objectName(), QStringLiteral("m_pWithBottomFrame"));
    EXPECT_FALSE(dialog.GetLeftBtn()->isVisible());
    EXPECT_EQ(dialog.GetConfirmBtn()->text(), QStringLiteral("Confirm"));
    EXPECT_EQ(dialog.GetCancelBtn()->text(), QStringLiteral("Cancel"));
    dialog.SetYesAndNoText();
    EXPECT_EQ(dialog.GetConfirmBtn()->text(), QStringLiteral("Yes"));
    EXPECT_EQ(dialog.GetCancelBtn()->text(), QStringLiteral("No"));

    // The same dialog goes through exec twice: confirm returns Accepted and cancel returns
    // Rejected.
    QTimer::singleShot(0, dialog.GetConfirmBtn(), &QPushButton::click);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    QTimer::singleShot(0, dialog.GetCancelBtn(), &QPushButton::click);
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

TEST(CBaseDialogWithBottom, KeysClickConfirmOnlyWhenShown)
{
    const struct {
        bool confirmVisible;
        Qt::Key key;
        bool accepted;
    } cases[] = {{true, Qt::Key_Return, true},
                 {true, Qt::Key_Enter, true},
                 {false, Qt::Key_Return, false},
                 {true, Qt::Key_Escape, false},
                 {false, Qt::Key_Escape, false}};
    // Return and Enter accept only while confirm is shown. Escape neither rejects nor closes, so
    // the dialog stays visible unless it was accepted.
    for (const auto& c : cases) {
        CBaseDialogWithBottom dialog;
        dialog.SetConfirmBtnVisible(c.confirmVisible);
        dialog.show();
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        QTest::keyClick(&dialog, c.key);
        EXPECT_EQ(accepted.count(), c.accepted ? 1 : 0) << c.key;
        EXPECT_EQ(rejected.count(), 0) << c.key;
        EXPECT_EQ(dialog.isVisible(), !c.accepted) << c.key;
    }
}

TEST(CBaseDialogWithBottom, ReConnectReroutesConfirm)
{
    CBaseDialogWithBottom dialog;
    dialog.show();
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QAction other(nullptr);
    QSignalSpy triggered(&other, &QAction::triggered);
    // ReConnect moves the confirm button's clicked signal to another receiver. The click then
    // triggers that action, while the dialog is neither accepted nor closed.
    CBaseDialogWithBottom::ReConnect(dialog.GetConfirmBtn(), SIGNAL(clicked()), &other, SLOT(trigger()),
                                     Qt::AutoConnection);
    dialog.GetConfirmBtn()->click();
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_TRUE(dialog.isVisible());
}

}  // namespace
