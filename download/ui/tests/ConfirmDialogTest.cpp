/*
 * Checks ConfirmDialog with QtTest. It covers the window flags and the form's text at start, the
 * button layouts in question and notice mode, and which types show the box and which only store
 * their data. It also checks that OK hides the box before it signals, that Escape closes it
 * without sigCancel, and that a second call replaces everything the first one set. Info builds the
 * CONFIRM_INFO each case passes in.
 */
#include "ConfirmDialogTest.h"

#include "download/ui/ConfirmDialog.h"

#include <QSignalSpy>
#include <QTest>

namespace {
CONFIRM_INFO Info(const QString &text, int type, const std::string &data, bool question)
{
    CONFIRM_INFO i;
    i.strText = text;
    i.nType = type;
    i.strData = data;
    i.bQuestion = question;
    return i;
}
} // namespace

void ConfirmDialogTest::modes()
{
    ConfirmDialog dialog;
    QVERIFY(!dialog.isVisible());
    // Masking with WindowType_Mask keeps only the window type, so the frameless hint still leaves
    // a top-level Qt::Window.
    QCOMPARE(dialog.windowFlags() & Qt::WindowType_Mask, Qt::Window);
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    // Before any ShowConfirm the label still holds the text set in the form.
    QCOMPARE(dialog.Form().label_Text->text(), QStringLiteral("退出"));
    QCOMPARE(dialog.ShowConfirm(Info("删除?", 1, "idx", true)), -1);
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.isModal());
    QVERIFY(dialog.Form().OkBtn->isVisible());
    QCOMPARE(dialog.Form().canelBtn->text(), QStringLiteral("取消"));
    QVERIFY(!dialog.Form().label->pixmap(Qt::ReturnByValue).isNull());
    // The same dialog is reused: it is already visible, and notice mode hides OK and relabels the
    // other button.
    dialog.ShowConfirm(Info("文件不存在", 0, "", false));
    QVERIFY(!dialog.Form().OkBtn->isVisible());
    QCOMPARE(dialog.Form().canelBtn->text(), QStringLiteral("关闭"));
    QSignalSpy cancel(&dialog, &ConfirmDialog::sigCancel);
    QTest::mouseClick(dialog.Form().canelBtn, Qt::LeftButton);
    QCOMPARE(cancel.size(), 1);
    // The click goes through OnCanel, which hides the dialog and then emits exactly once.
    QVERIFY(!dialog.isVisible());
}

void ConfirmDialogTest::typesShownOrOnlyStored_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("shown");
    // Each row pairs a type with whether a fresh dialog should appear; 6 and -1 sit just outside
    // the shown range 0 to 5.
    for (int t = 0; t <= 5; ++t)
        QTest::addRow("type %d", t) << t << true;
    QTest::newRow("type 6") << 6 << false;
    QTest::newRow("type -1") << -1 << false;
}

void ConfirmDialogTest::typesShownOrOnlyStored()
{
    QFETCH(int, type);
    QFETCH(bool, shown);
    ConfirmDialog dialog;
    dialog.ShowConfirm(Info("text", type, "data" + std::to_string(type), true));
    QCOMPARE(dialog.isVisible(), shown);
    // Whether shown or not, the type and data are stored.
    QCOMPARE(dialog.GetType(), type);
    QCOMPARE(dialog.GetData(), "data" + std::to_string(type));
    QCOMPARE(dialog.Form().label_Text->text(), QStringLiteral("text"));
}

void ConfirmDialogTest::okHidesThenEmits()
{
    ConfirmDialog dialog;
    dialog.ShowConfirm(Info("q", 5, "", true));
    bool visibleAtSignal = true;
    // Connected in the same thread, the lambda runs during the emit and records whether the dialog
    // was visible at that moment.
    connect(&dialog, &ConfirmDialog::sigOk, this, [&] { visibleAtSignal = dialog.isVisible(); });
    QSignalSpy ok(&dialog, &ConfirmDialog::sigOk);
    QTest::mouseClick(dialog.Form().OkBtn, Qt::LeftButton);
    QCOMPARE(ok.size(), 1);
    QVERIFY(!visibleAtSignal);
}

void ConfirmDialogTest::escapeEmitsNoCancel()
{
    ConfirmDialog dialog;
    dialog.ShowConfirm(Info("q", 2, "", true));
    QSignalSpy cancel(&dialog, &ConfirmDialog::sigCancel);
    // Escape goes to QDialog's key handling, which closes the dialog without passing through
    // OnCanel.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(cancel.size(), 0);
}

void ConfirmDialogTest::secondQuestionReplacesTheFirst()
{
    ConfirmDialog dialog;
    dialog.ShowConfirm(Info("first", 1, "task-1", true));
    // The second call comes while the first is still shown and switches it to notice mode.
    dialog.ShowConfirm(Info("second", 4, "all", false));
    QCOMPARE(dialog.Form().label_Text->text(), QStringLiteral("second"));
    QCOMPARE(dialog.GetType(), 4);
    QCOMPARE(dialog.GetData(), std::string("all"));
    QVERIFY(!dialog.Form().OkBtn->isVisible());
}
