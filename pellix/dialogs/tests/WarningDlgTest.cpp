/*
 * Tests CWarningDlg's static message helpers and its sizing and check box. OnModal() queues an
 * action that runs once the next exec() has started and gets the active modal CWarningDlg. The
 * test then calls a static helper that blocks in exec() and checks its return value. Confirm,
 * Return and Enter accept; cancel and the title close button reject; Escape alone does not close.
 * Notices without a confirm button always end Rejected.
 */
#include "pellix/dialogs/CWarningDlg.h"
#include "pellix/foundation/CCheckBox.h"
#include "pellix/foundation/CPushButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using Pellix::CWarningDlg;

// Runs `action` on the modal box once its exec() has started.
void OnModal(std::function<void(CWarningDlg*)> action)
{
    // The action is copied into the lambda because the parameter is gone by the time the timer
    // fires.
    QTimer::singleShot(0, [action] {
        auto* box = qobject_cast<CWarningDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        action(box);
    });
}

void Press(QWidget* w, int key)
{
    // Only a key press is sent, with no release; that is enough to trigger the dialog's key
    // handling.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

TEST(WarningDlgTest, ConfirmationResults)
{
    const struct {
        const char* name;
        std::function<void(CWarningDlg*)> action;
        int result;
    } cases[] = {
        {"confirm button", [](CWarningDlg* b) { b->GetConfirmBtn()->click(); }, QDialog::Accepted},
        {"return key", [](CWarningDlg* b) { Press(b, Qt::Key_Return); }, QDialog::Accepted},
        {"enter key", [](CWarningDlg* b) { Press(b, Qt::Key_Enter); }, QDialog::Accepted},
        {"cancel button", [](CWarningDlg* b) { b->GetCancelBtn()->click(); }, QDialog::Rejected},
        {"title close button", [](CWarningDlg* b) { b->GetCloseBtn()->click(); }, QDialog::Rejected},
        {"escape, then cancel",
         [](CWarningDlg* b) {
             Press(b, Qt::Key_Escape);
             // Escape must leave the box open, so the cancel click afterwards ends the exec.
             EXPECT_TRUE(b->isVisible());
             b->GetCancelBtn()->click();
         },
         QDialog::Rejected},
    };
    for (const auto& c : cases) {
        // Each iteration queues its action before the blocking call, so every case gets its own
        // box.
        OnModal(c.action);
        EXPECT_EQ(CWarningDlg::CheckMessageInfo(QStringLiteral("Delete"), QStringLiteral("Delete the task?"), nullptr),
                  c.result)
            << c.name;
    }
}

TEST(WarningDlgTest, NoticeEndsOnlyByClosingAndReturnsRejected)
{
    OnModal([](CWarningDlg* box) {
        EXPECT_FALSE(box->GetConfirmBtn()->isVisible());
        EXPECT_EQ(box->GetCancelBtn()->text(), QStringLiteral("Close"));
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Note"));
        // The list items are joined with newlines into one text.
        EXPECT_EQ(box->GetText(), QStringLiteral("one\ntwo\nthree"));
        // With the confirm button hidden, Return must not accept.
        Press(box, Qt::Key_Return);  // no confirm button: nothing happens
        EXPECT_TRUE(box->isVisible());
        box->GetCancelBtn()->click();
    });
    EXPECT_EQ(CWarningDlg::ShowMessageInfo(
                  QStringLiteral("Note"),
                  QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}, nullptr),
              QDialog::Rejected);

    OnModal([](CWarningDlg* box) {
        EXPECT_FALSE(box->GetCancelBtn()->isVisible());
        box->GetCloseBtn()->click();
    });
    EXPECT_EQ(CWarningDlg::ShowMessageInfoWithoutBottom(QStringLiteral("Note"), QStringLiteral("x"), nullptr),
              QDialog::Rejected);
}

TEST(WarningDlgTest, SizedToItsText)
{
    CWarningDlg box;
    box.SetText(QStringLiteral("Short"));
    box.show();
    // A short text gets the dialog's fixed size of 350×210.
    EXPECT_EQ(box.size(), QSize(350, 210));
    box.hide();

    const QString longText(160, QLatin1Char('W'));
    CWarningDlg wide;
    wide.SetText(longText);
    wide.show();
    auto* info = wide.findChild<QLabel*>(QStringLiteral("m_pInfoLabel"));
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->wordWrap());
    auto* grid = wide.findChild<QGridLayout*>(QStringLiteral("m_pGridBaseDialog"));
    ASSERT_NE(grid, nullptr);
    auto* form = wide.findChild<QGridLayout*>(QStringLiteral("gridLayout"));
    ASSERT_NE(form, nullptr);
    const QMargins m = grid->contentsMargins();
    // Long text does not wrap: the width is the form's minimum width plus the grid's side margins
    // and 50.
    EXPECT_EQ(wide.width(), form->totalMinimumSize().width() + m.left() + m.right() + 50);
    EXPECT_GT(wide.width(), info->fontMetrics().horizontalAdvance(longText));
}

TEST(WarningDlgTest, CheckBoxReportsTheChoice)
{
    bool checked = false;
    // The lambda is queued before the box exists, but it runs only inside exec() below, when the
    // box is the active modal widget.
    QTimer::singleShot(0, [&checked] {
        auto* box = qobject_cast<CWarningDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->GetCheckBox()->setChecked(true);
        box->accept();
    });
    CWarningDlg box;
    box.SetShowCheckBoxAddName(true, QStringLiteral("Do not ask again"));
    EXPECT_EQ(box.GetCheckBox()->text(), QStringLiteral("Do not ask again"));
    EXPECT_EQ(box.exec(), QDialog::Accepted);
    // The check box keeps its state after exec() returns, so the caller reads the choice from it.
    checked = box.GetCheckBox()->isChecked();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(box.GetCheckBox()->isHidden());
}

}  // namespace
