// Dialogs: title bar, content host, bottom buttons, ReConnect, the modal tip.
#include "TestSupport.h"

#include "brantel/CDialogWithBottom.h"
#include "brantel/CLineEdit.h"
#include "brantel/CModalTipDialog.h"
#include "brantel/CPrimaryButton.h"
#include "brantel/CRadioButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Counts slot calls, so the tests can see how many connections fired.
class Receiver : public QObject {
    Q_OBJECT
public:
    int calls = 0;
public slots:
    void OnClicked() { ++calls; }
};

// Finds the title bar by object name, because the dialog offers no getter for it.
QWidget *TitleBar(QDialog &dialog)
{
    return dialog.findChild<QWidget *>(QStringLiteral("m_pTitleBar"));
}

} // namespace

class DialogTests : public QObject {
    Q_OBJECT
private slots:
    // Each row sets the title, the button texts, the visibility of each button and a title-bar
    // height. An empty text is paired with a hidden button, and the last row blanks every text.
    void TextsAndVisibility_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<bool>("closeShown");
        QTest::addColumn<bool>("confirmShown");
        QTest::addColumn<bool>("cancelShown");
        QTest::addColumn<int>("titleHeight");
        QTest::newRow("settings") << "设置"
                                  << "确认"
                                  << "取消" << true << true << true << 35;
        QTest::newRow("no close button") << "下载"
                                         << "开始"
                                         << "关闭" << false << true << true << 40;
        QTest::newRow("confirm only") << "提示"
                                      << "知道了"
                                      << "" << true << true << false << 48;
        QTest::newRow("no buttons") << ""
                                    << ""
                                    << "" << false << false << false << 30;
    }
    void TextsAndVisibility()
    {
        QFETCH(QString, title);
        QFETCH(QString, confirm);
        QFETCH(QString, cancel);
        QFETCH(bool, closeShown);
        QFETCH(bool, confirmShown);
        QFETCH(bool, cancelShown);
        QFETCH(int, titleHeight);
        Brantel::CDialogWithBottom dialog;
        // The dialog is frameless by default and draws its own title bar.
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        dialog.SetTitle(title);
        dialog.setTitleHeight(titleHeight);
        dialog.SetConfirmBtnText(confirm);
        dialog.SetCancelBtnText(cancel);
        dialog.SetCloseBtnVisible(closeShown);
        dialog.SetConfirmBtnVisible(confirmShown);
        dialog.SetCancelBtnVisible(cancelShown);
        dialog.show();
        QCOMPARE(dialog.Title(), title);
        QCOMPARE(dialog.windowTitle(), title);
        QCOMPARE(dialog.GetConfirmBtn()->text(), confirm);
        QCOMPARE(dialog.GetCancelBtn()->text(), cancel);
        QCOMPARE(dialog.GetCloseBtn()->isVisible(), closeShown);
        QCOMPARE(dialog.GetConfirmBtn()->isVisible(), confirmShown);
        QCOMPARE(dialog.GetCancelBtn()->isVisible(), cancelShown);
        // The title bar must take exactly the height passed to setTitleHeight.
        QCOMPARE(TitleBar(dialog)->height(), titleHeight);
        QVERIFY(qobject_cast<Brantel::CPrimaryButton *>(dialog.GetConfirmBtn()));
        // Dialogs start out non-modal; CModalTipDialog below is the modal one.
        QVERIFY(!dialog.isModal());
    }

    void ContentSitsInTheSetUpWidget()
    {
        Brantel::CDialogWithBottom dialog;
        // A widget created with the host as parent stays where it is when it becomes the content.
        auto *made = new QLabel(QStringLiteral("made in the host"), dialog.GetSetUpUiWidget());
        dialog.SetContentWnd(made);
        QCOMPARE(dialog.ContentWnd(), made);
        QCOMPARE(made->parentWidget(), dialog.GetSetUpUiWidget());

        auto *loose = new QLabel(QStringLiteral("made elsewhere"));
        // A parentless widget is reparented into the host when it becomes the content.
        dialog.SetContentWnd(loose);
        dialog.resize(400, 260);
        dialog.show();
        QCOMPARE(loose->parentWidget(), dialog.GetSetUpUiWidget());
        QVERIFY(loose->isVisible());
        // The replaced content is hidden but not deleted; the host keeps it as a child.
        QVERIFY(!made->isVisible()); // replaced, still owned by the host
        QCOMPARE(made->parentWidget(), dialog.GetSetUpUiWidget());
        QVERIFY(dialog.GetSetUpUiWidget()->geometry().contains(loose->geometry().center()));
    }

    void ReConnectRoutesClicksOnce()
    {
        Brantel::CDialogWithBottom dialog;
        Receiver receiver;
        using Base = Brantel::CBaseDialogWithBottom;
        // ReConnect is called twice with the same sender, signal, receiver and slot. One click
        // must still reach the slot only once, so a repeated call must not add a second
        // connection.
        QVERIFY(Base::ReConnect(dialog.GetConfirmBtn(), SIGNAL(clicked()), &receiver, SLOT(OnClicked()),
                                Qt::AutoConnection));
        QVERIFY(Base::ReConnect(dialog.GetConfirmBtn(), SIGNAL(clicked()), &receiver, SLOT(OnClicked()),
                                Qt::AutoConnection));
        QSignalSpy spy(dialog.GetConfirmBtn(), &QPushButton::clicked);
        dialog.GetConfirmBtn()->click();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(receiver.calls, 1);

        // The pointer-to-member overload must give the same single connection.
        Base::ReConnect(dialog.GetCloseBtn(), &QPushButton::clicked, &receiver, &Receiver::OnClicked);
        Base::ReConnect(dialog.GetCloseBtn(), &QPushButton::clicked, &receiver, &Receiver::OnClicked);
        dialog.GetCloseBtn()->click();
        QCOMPARE(receiver.calls, 2);

        // Queued: the slot runs once the loop turns.
        Base::ReConnect(dialog.GetCancelBtn(), SIGNAL(clicked()), &receiver, SLOT(OnClicked()), Qt::QueuedConnection);
        dialog.GetCancelBtn()->click();
        QCOMPARE(receiver.calls, 2);
        QTRY_COMPARE(receiver.calls, 3);
        // A null sender makes ReConnect return false.
        QVERIFY(!Base::ReConnect(nullptr, SIGNAL(clicked()), &receiver, SLOT(OnClicked())));
    }

    void ConfirmLeavesTheDecisionToTheCaller()
    {
        Brantel::CDialogWithBottom dialog;
        dialog.show();
        // Confirm leaves the dialog open; only cancel and close hide it, and cancel sets the
        // Rejected result.
        dialog.GetConfirmBtn()->click();
        QVERIFY(dialog.isVisible());
        dialog.GetCancelBtn()->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        dialog.show();
        dialog.GetCloseBtn()->click();
        QVERIFY(!dialog.isVisible());
    }

    void DraggingTheTitleBarMovesTheDialog()
    {
        Brantel::CDialogWithBottom dialog;
        dialog.resize(300, 200);
        dialog.move(100, 100);
        dialog.show();
        QWidget *bar = TitleBar(dialog);
        // The press at (50, 10) and the move to (90, 30) are 40 px right and 20 px down, so a
        // dialog at (100, 100) should end up at (140, 120).
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
        // The move event is sent by hand with the left button held and a global position, so the
        // title bar sees a drag in progress.
        QMouseEvent move(QEvent::MouseMove, QPointF(90, 30), bar->mapToGlobal(QPoint(90, 30)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(90, 30));
        QCOMPARE(dialog.pos(), QPoint(140, 120));
    }

    void ModalTipAnswersWhichButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        // Buttons are found by object name; only confirm gives Accepted.
        QTest::newRow("confirm") << "m_pConfirmBtn" << int(QDialog::Accepted);
        QTest::newRow("cancel") << "m_pCancelBtn" << int(QDialog::Rejected);
        QTest::newRow("close") << "m_pCloseBtn" << int(QDialog::Rejected);
    }
    void ModalTipAnswersWhichButton()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        Brantel::CModalTipDialog dialog;
        dialog.setDialogModel(3);
        dialog.SetConfirmBtnText(QStringLiteral("开启"));
        dialog.SetCancelBtnText(QStringLiteral("关闭"));
        dialog.setContentText(QStringLiteral("需要默认开启声音吗？"));
        // The zero-delay timer fires only once exec has started its event loop, so the click lands
        // while the dialog is modal, and exec returns that button's result.
        QTimer::singleShot(0, &dialog, [&dialog, button] {
            QVERIFY(dialog.isVisible());
            dialog.findChild<QPushButton *>(button)->click();
        });
        QCOMPARE(dialog.exec(), result);
        QVERIFY(dialog.isModal());
        QCOMPARE(dialog.ContentText(), QStringLiteral("需要默认开启声音吗？"));
    }

    void ModalTipModels_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("cancelShown");
        QTest::newRow("notice") << 1 << 1 << false;
        QTest::newRow("warning") << 2 << 2 << false;
        QTest::newRow("question") << 3 << 3 << true;
        // A model number outside 1 to 3 is stored as 3 and shows the cancel button, as model 3
        // does.
        QTest::newRow("unknown reads as question") << 9 << 3 << true;
    }
    void ModalTipModels()
    {
        QFETCH(int, model);
        QFETCH(int, stored);
        QFETCH(bool, cancelShown);
        Brantel::CModalTipDialog dialog;
        dialog.setDialogModel(model);
        dialog.show();
        QCOMPARE(dialog.DialogModelValue(), stored);
        QCOMPARE(dialog.GetCancelBtn()->isVisible(), cancelShown);
        QVERIFY(dialog.GetConfirmBtn()->isVisible());
        const auto *icon = dialog.findChild<QLabel *>(QStringLiteral("m_pIconLabel"));
        // Every model, including the fallback, must set an icon pixmap.
        QVERIFY(!icon->pixmap(Qt::ReturnByValue).isNull());
    }

    void Screenshots()
    {
        Brantel::CDialogWithBottom dialog;
        dialog.SetTitle(QStringLiteral("设置"));
        dialog.setTitleHeight(35);
        dialog.SetConfirmBtnText(QStringLiteral("确认"));
        dialog.SetCancelBtnText(QStringLiteral("取消"));
        // The content is built with the host as parent, as in ContentSitsInTheSetUpWidget.
        auto *content = new QWidget(dialog.GetSetUpUiWidget());
        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(32, 20, 32, 10);
        layout->addWidget(new QLabel(QStringLiteral("录像文件格式")));
        auto *row = new QHBoxLayout;
        auto *mp4 = new Brantel::CRadioButton(QStringLiteral("标准MP4"));
        mp4->setChecked(true);
        row->addWidget(mp4);
        row->addWidget(new Brantel::CRadioButton(QStringLiteral("Vel格式")));
        row->addStretch(1);
        layout->addLayout(row);
        auto *minutes = new Brantel::CLineEdit;
        minutes->setPlaceholder(QStringLiteral("请输入分钟数"));
        // setPlaceholder must end up as the widget's placeholderText.
        QCOMPARE(minutes->placeholderText(), QStringLiteral("请输入分钟数"));
        layout->addWidget(minutes);
        layout->addStretch(1);
        dialog.SetContentWnd(content);
        dialog.resize(480, 300);
        dialog.show();
        QVERIFY(BrantelTest::SaveShot(&dialog, QStringLiteral("dialog_with_bottom")));

        Brantel::CModalTipDialog tip;
        tip.setDialogModel(3);
        tip.SetConfirmBtnText(QStringLiteral("开启"));
        tip.SetCancelBtnText(QStringLiteral("关闭"));
        tip.setContentText(QStringLiteral("需要默认开启声音吗？"));
        // The tip gets a fixed size, so its screenshot always has the same dimensions.
        tip.setFixedSize(320, 180);
        tip.show();
        QVERIFY(BrantelTest::SaveShot(&tip, QStringLiteral("modal_tip")));
    }
};

// The static object registers DialogTests with the shared test main at start-up.
static BrantelTest::Register<DialogTests> registerDialogTests;
#include "dialog_tests.moc"
