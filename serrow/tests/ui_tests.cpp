// The watchdog's windows: the confirmation window, the main window with its
// table against stand-in programs, and the program itself.
#include "CSystemProcessControl.h"
#include "QGarrow.h"
#include "RecordingControl.h"
#include "Serrow.h"
#include "WatchFixture.h"

#include "suite/testing/LogCapture.h"
#include "tressic/Tressic.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <csignal>

namespace {

QString ScreenshotDir()
{
    // mkpath also succeeds when the folder exists, so every call returns the same "screenshots"
    // path under the current working directory.
    QDir().mkpath("screenshots");
    return QDir("screenshots").absolutePath();
}

void SaveShot(QWidget *w, const QString &name)
{
    // On failure this QVERIFY returns only from this helper; the test goes on, but the failure
    // stays recorded.
    QVERIFY(w->grab().save(ScreenshotDir() + "/" + name));
}

QString Cell(QStandardItemModel *m, int row, int column)
{
    QStandardItem *item = m->item(row, column);
    return item ? item->text() : QString("<none>");
}

// Every cell's text fits its column (the view would cut it with "…").
void ExpectNoCellElided(Serrow &w)
{
    QTableView *table = w.Table();
    // Only the two rows and four columns that windowShowsBothRows asserts the model has.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 4; ++column) {
            const QString text = Cell(w.Model(), row, column);
            // Leaves 8 px of slack beside the text; e.g. a 120 px column allows a text advance of
            // at most 112 px.
            const int room = table->columnWidth(column) - 8;
            QVERIFY2(table->fontMetrics().horizontalAdvance(text) <= room,
                     qPrintable(QString("%1 in column %2 of %3 px").arg(text).arg(column).arg(room)));
        }
    // The columns are within the table, the last one included.
    QVERIFY(table->columnViewportPosition(3) + table->columnWidth(3) <= table->viewport()->width() + 1);
}

// The message window shows `text` as a tip: no "ok", only "关闭", over the window.
void ExpectTip(Serrow &w, const QString &text)
{
    QGarrow *g = w.ConfirmWindow();
    // The buttons' connections are queued: the window may show late, or
    // still show what it showed before.
    QTRY_VERIFY(g->isVisible());
    // Waiting for the text too catches a window that is already visible but still shows its
    // previous message.
    QTRY_COMPARE(g->findChild<QLabel *>("messageInfo")->text(), text);
    // Checked again once the text has settled, in case the window was hidden while the test
    // waited.
    QVERIFY(g->isVisible());
    // A hidden ok button is what tells a tip from the confirmation question.
    QVERIFY(!g->findChild<QToolButton *>("ok")->isVisible());
    QCOMPARE(g->findChild<QToolButton *>("cancle")->text(), QString::fromUtf8("关闭"));
    // frameGeometry includes the frame, so this holds when the tip lies wholly over the main
    // window.
    QVERIFY(w.frameGeometry().contains(g->geometry()));
}

} // namespace

// QTest runs each private slot as a test in declaration order; a slot ending in _data supplies the
// rows for the test of the same name.
class SerrowUiTest : public QObject {
    Q_OBJECT
private slots:
    void garrowKinds();
    void okHidesAndSignalsOnceQueued();
    void garrowLogLines();
    void cancleAndCloseSignalNothing_data();
    void cancleAndCloseSignalNothing();
    void placeAt_data();
    void placeAt();
    void confirmPosition_data();
    void confirmPosition();
    void windowShowsBothRows();
    void failedRestartShowsInRowAndTip();
    void siblingNotInstalledShowsInItsRow();
    void repairWithoutSiblingSaysSoInsteadOfWarning();
    void hideButtonWithoutTrayMinimises();
    void programRestartsSiblingAndQuitsOnSigterm();
};

void SerrowUiTest::garrowKinds()
{
    QGarrow g;
    auto *icon = g.findChild<QLabel *>("msgIcon");
    auto *info = g.findChild<QLabel *>("messageInfo");
    auto *ok = g.findChild<QToolButton *>("ok");
    auto *cancle = g.findChild<QToolButton *>("cancle");
    QVERIFY(icon && info && ok && cancle);
    // Only these two bits are compared, so other flags set on the window do not matter.
    QCOMPARE(g.windowFlags() & (Qt::FramelessWindowHint | Qt::Popup), Qt::FramelessWindowHint | Qt::Popup);
    QVERIFY(g.isHidden());
    // The constructor's resize wins over the 481x223 set while the widgets are built.
    QCOMPARE(g.size(), QSize(340, 175));
    QVERIFY(g.findChild<QToolButton *>("min")->isHidden()); // a minimised popup could not be found again

    // showMsgBox compares kind against QGarrow's constants, so these rows pass only while the
    // constants have the values 1 to 4 listed here. The last row returns to the question, proving
    // that a kind which hides ok shows it again afterwards.
    struct Step {
        int kind;
        const char *image;
        const char *text;
        bool okShown;
        const char *cancleText;
    } steps[] = {
        {1, "Icon_tips.png", "当前视频将关闭，确认要一键修复吗？", true, "取消"},
        {2, "Icon_success.png", "修复成功，请刷新浏览器！", false, "关闭"},
        {3, "Icon_tips.png", "修复失败：程序未能启动，请稍后重试！", false, "关闭"},
        {4, "Icon_tips.png", "程序未安装，\n无法一键修复！", false, "关闭"},
        {1, "Icon_tips.png", "当前视频将关闭，确认要一键修复吗？", true, "取消"}, // ok comes back
    };
    for (const Step &s : steps) {
        g.showMsgBox(s.kind, true);
        QVERIFY(g.isVisible());
        QCOMPARE(icon->styleSheet(), QString("image: url(:/toolimage/res/%1);background-color:#ffffff;").arg(s.image));
        QCOMPARE(info->text(), QString::fromUtf8(s.text));
        // A child is visible only while its window is shown, which is why each step shows the
        // window first.
        QCOMPARE(ok->isVisible(), s.okShown);
        QCOMPARE(cancle->text(), QString::fromUtf8(s.cancleText));
        SaveShot(&g, QString("garrow-kind%1.png").arg(s.kind));
    }
    // With show false the window hides, even though it was visible from the last step.
    g.showMsgBox(2, false);
    QVERIFY(g.isHidden());
}

void SerrowUiTest::okHidesAndSignalsOnceQueued()
{
    QGarrow g;
    QSignalSpy spy(&g, &QGarrow::sig_doReset);
    g.showMsgBox(QGarrow::kConfirm, true);
    // The click emits clicked at once, but doResetServer is connected through a queued connection.
    QTest::mouseClick(g.findChild<QToolButton *>("ok"), Qt::LeftButton);
    QCOMPARE(spy.count(), 0); // queued: nothing before the event loop runs
    // QTRY_COMPARE runs the event loop until the queued slot has emitted once.
    QTRY_COMPARE(spy.count(), 1);
    QVERIFY(g.isHidden());
    // After a short wait the count is still one: a single click emits a single signal.
    QTest::qWait(20);
    QCOMPARE(spy.count(), 1);
}

void SerrowUiTest::garrowLogLines()
{
    // Keeps only info lines from the module name QGarrow logs under.
    suite::LogCapture log(
        [](const suite::LogLine &line) { return line.module == "CVorla" && line.level == TRESSIC_INFO; });
    {
        QGarrow g;
        g.showMsgBox(QGarrow::kConfirm, true);
        g.MyMin();
        g.MyClose();
        // Called directly, so the hide and the signal happen at once, with nothing connected to
        // sig_doReset.
        g.doResetServer();
    }
    // The window is destroyed before capture stops, so any line logged on destruction would also
    // be counted.
    log.Stop();
    QStringList lines;
    for (const std::string &text : log.Texts())
        lines << QString::fromStdString(text);
    const char *expected[] = {"QGarrow::showMsgBox",    "....showMsgBox...",   "QGarrow::MyMin",
                              "....MyMin...",           "QGarrow::MyClose",    "....MyClose...",
                              "QGarrow::doResetServer", "....doResetServer..."};
    // Exactly four: one line for each of the four methods called.
    QCOMPARE(lines.size(), 4);
    for (int i = 0; i < 4; ++i) {
        QVERIFY2(lines[i].startsWith(QString("[%1 (").arg(expected[2 * i])), qPrintable(lines[i]));
        QVERIFY2(lines[i].endsWith(QString(")] : %1").arg(expected[2 * i + 1])), qPrintable(lines[i]));
    }
}

void SerrowUiTest::cancleAndCloseSignalNothing_data()
{
    QTest::addColumn<QString>("button");
    // cancle is connected to QWidget::close and close to MyClose; neither path reaches
    // doResetServer.
    QTest::newRow("cancle") << "cancle";
    QTest::newRow("close") << "close";
}

void SerrowUiTest::cancleAndCloseSignalNothing()
{
    QFETCH(QString, button);
    QGarrow g;
    QSignalSpy spy(&g, &QGarrow::sig_doReset);
    g.showMsgBox(QGarrow::kConfirm, true);
    QTest::mouseClick(g.findChild<QToolButton *>(button), Qt::LeftButton);
    // Waits for the queued close, then a little longer, so a late signal would still be counted.
    QTRY_VERIFY(g.isHidden());
    QTest::qWait(20);
    QCOMPARE(spy.count(), 0);
}

void SerrowUiTest::placeAt_data()
{
    QTest::addColumn<QRect>("args");
    QTest::addColumn<QRect>("geometry");
    // -1 in the width or height means keep the constructor's 340x175 in that dimension.
    QTest::newRow("move") << QRect(30, 40, -1, -1) << QRect(30, 40, 340, 175);
    QTest::newRow("width only") << QRect(10, 20, 400, -1) << QRect(10, 20, 400, 175);
    QTest::newRow("height only") << QRect(10, 20, -1, 100) << QRect(10, 20, 340, 100);
    QTest::newRow("both") << QRect(1, 2, 300, 150) << QRect(1, 2, 300, 150);
}

void SerrowUiTest::placeAt()
{
    QFETCH(QRect, args);
    QFETCH(QRect, geometry);
    QGarrow g;
    g.PlaceAt(args.x(), args.y(), args.width(), args.height());
    QCOMPARE(QRect(g.pos(), g.size()), geometry);
}

void SerrowUiTest::confirmPosition_data()
{
    QTest::addColumn<QPoint>("mainTopLeft");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("expected");
    // Centred over the window: x = P.x + (622 - 340) / 2, y = P.y + (319 - 175) / 2.
    QTest::newRow("ordinary screen") << QPoint(600, 400) << QRect(0, 0, 1920, 1040) << QPoint(741, 472);
    // -500 + 141 = -359 and -300 + 72 = -228 are both pulled back to the screen's top-left corner.
    QTest::newRow("off to the left and top") << QPoint(-500, -300) << QRect(0, 0, 1920, 1040) << QPoint(0, 0);
    // x = 1920 + 141 = 2061 fits; y = 900 + 72 = 972 would end at 1147, past 1024, so it becomes
    // 1024 - 175 = 849.
    QTest::newRow("second screen") << QPoint(1920, 900) << QRect(1920, 0, 1280, 1024) << QPoint(2061, 849);
    // Both coordinates are clamped so the window ends at the screen's edge: 1920 - 340 = 1580 and
    // 1040 - 175 = 865.
    QTest::newRow("off to the bottom right") << QPoint(5000, 5000) << QRect(0, 0, 1920, 1040) << QPoint(1580, 865);
}

void SerrowUiTest::confirmPosition()
{
    QFETCH(QPoint, mainTopLeft);
    QFETCH(QRect, screen);
    QFETCH(QPoint, expected);
    QPoint p = Serrow::ConfirmPosition(mainTopLeft, QSize(622, 319), QSize(340, 175), screen);
    QCOMPARE(p, expected);
    // Whatever the inputs, the confirmation window lies wholly within the screen passed in.
    QVERIFY(screen.contains(QRect(p, QSize(340, 175))));
}

void SerrowUiTest::windowShowsBothRows()
{
    WatchFixture f;
    QVERIFY(f.IsValid());
    QVERIFY(f.StartVideo() > 0);
    QVERIFY(f.StartSibling() > 0);
    // The trace is shared with the RecordingControl, so the test can still read the recorded calls
    // after the window takes ownership of the control.
    auto trace = std::make_shared<ControlTrace>();
    Serrow w(f.Settings(), f.AppDir(),
             std::make_unique<RecordingControl>(std::make_unique<CSystemProcessControl>(2000), trace));
    QCOMPARE(w.windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
    QCOMPARE(w.InstallerOutcome(), CInstallerHook::Outcome::Disabled);
    auto *tray = w.findChild<QSystemTrayIcon *>();
    QVERIFY(tray && tray->contextMenu());
    QStringList actions;
    for (QAction *a : tray->contextMenu()->actions())
        actions << a->text();
    QCOMPARE(actions, QStringList({QString::fromUtf8("显示窗口"), QString::fromUtf8("隐藏窗口"),
                                   QString::fromUtf8("退出程序")}));
    QStandardItemModel *m = w.Model();
    QCOMPARE(m->columnCount(), 4);
    QCOMPARE(m->rowCount(), 2);
    QCOMPARE(m->horizontalHeaderItem(3)->text(), QString::fromUtf8("端口是否占用"));
    // An item exists in row 0, column 0, but stays empty until the first check fills it.
    QCOMPARE(Cell(m, 0, 0), QString());
    QVERIFY(w.Watchdog()->CheckTimer()->isActive());
    QCOMPARE(w.Watchdog()->CheckTimer()->interval(), 5000);

    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Runs the check directly instead of waiting the 5000 ms for the timer.
    QVERIFY(w.SlotchechProcessExist());
    const QString version = PROJECT_VERSION_TEXT;
    const QStringList row0 = {f.Video(), QString::fromUtf8("正在运行"), version, QString::fromUtf8("—")};
    const QStringList row1 = {f.Sibling(), QString::fromUtf8("正在运行"), version,
                              QString::fromUtf8("已占用(%1)").arg(f.Port())};
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(Cell(m, 0, c), row0[c]);
        QCOMPARE(Cell(m, 1, c), row1[c]);
    }
    // Both programs are running, so the check neither ended nor started anything.
    QVERIFY(trace->events.isEmpty());
    // The repair button's text is white on its orange, as the title's.
    auto *recover = w.findChild<QToolButton *>("tb_recover");
    QCOMPARE(recover->palette().color(recover->foregroundRole()), QColor(Qt::white));
    // The button leaves at least 16 px beyond the width of its text.
    QVERIFY(recover->width() >= recover->fontMetrics().horizontalAdvance(recover->text()) + 16);
    SaveShot(&w, "serrow.png");

    // The confirmation window opens where it can be used.
    QTest::mouseClick(w.findChild<QToolButton *>("tb_recover"), Qt::LeftButton);
    QTRY_VERIFY(w.ConfirmWindow()->isVisible());
    // The screen's available area, taken before the repair, bounds where the success tip may
    // appear.
    QRect area = w.screen()->availableGeometry();
    QVERIFY2(w.frameGeometry().contains(w.ConfirmWindow()->geometry()),
             qPrintable(QString("%1,%2").arg(w.ConfirmWindow()->x()).arg(w.ConfirmWindow()->y())));
    SaveShot(w.ConfirmWindow(), "serrow-confirm.png");

    // Confirming runs the repair; the tip turns into the success kind once the sibling is back.
    QTest::mouseClick(w.ConfirmWindow()->findChild<QToolButton *>("ok"), Qt::LeftButton);
    auto *info = w.ConfirmWindow()->findChild<QLabel *>("messageInfo");
    QTRY_COMPARE(info->text(), QString::fromUtf8("修复成功，请刷新浏览器！"));
    QVERIFY(w.ConfirmWindow()->isVisible());
    QVERIFY(area.contains(w.ConfirmWindow()->geometry()));
    // The sibling is first ended by name and last started by its full path.
    QCOMPARE(trace->events.first(), "end " + f.Sibling());
    QCOMPARE(trace->events.last(), "start " + f.SiblingPath());
    QCOMPARE(Cell(m, 1, 1), QString::fromUtf8("正在运行"));
    SaveShot(w.ConfirmWindow(), "serrow-success.png");
    w.ConfirmWindow()->hide();
}

void SerrowUiTest::failedRestartShowsInRowAndTip()
{
    WatchFixture f;
    QVERIFY(f.IsValid());
    // Every restart of the sibling now fails, so the watchdog keeps retrying.
    QVERIFY(f.MakeSiblingEndAtOnce());
    Serrow w(f.Settings(), f.AppDir(), std::make_unique<CSystemProcessControl>(2000));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSignalSpy failed(w.Watchdog(), &CWatchdog::SigRestartFailed);
    QVERIFY(w.SlotchechProcessExist());
    // While it retries, the row tells when; once it gives up, a tip says so.
    QTRY_VERIFY(failed.count() >= 1);
    QVERIFY2(Cell(w.Model(), 1, 1).startsWith(QString::fromUtf8("重启失败，")), qPrintable(Cell(w.Model(), 1, 1)));
    // Up to 30 s for the fourth failure, after which the row shows the count instead of a retry
    // time.
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 4, 30000);
    QCOMPARE(Cell(w.Model(), 1, 1), QString::fromUtf8("重启失败（4次）"));
    QCOMPARE(w.Model()->item(1, 1)->toolTip(), QString::fromUtf8("已停止，重启失败（4次）"));
    ExpectNoCellElided(w);
    SaveShot(&w, "serrow-failed.png");
    // The longest retry texts fit too, at the window's own size.
    for (const int delayMs : {5000, 20000, 120000}) {
        // Emitting the signal directly lays out each retry text without waiting for real retries.
        emit w.Watchdog()->SigRestartFailed(1, delayMs);
        QVERIFY2(Cell(w.Model(), 1, 1).startsWith(QString::fromUtf8("重启失败，")), qPrintable(Cell(w.Model(), 1, 1)));
        ExpectNoCellElided(w);
        if (delayMs == 20000)
            SaveShot(&w, "serrow-retrying.png");
    }
    // The tip is checked without QTRY, so the slot for this signal must run during the emit
    // itself.
    emit w.Watchdog()->SigRestartFailed(4, 0);
    // Cleared so the next wait counts four fresh failures caused by the repair alone.
    failed.clear();
    QVERIFY(w.ConfirmWindow()->isVisible());
    auto *info = w.ConfirmWindow()->findChild<QLabel *>("messageInfo");
    QCOMPARE(info->text(), QString::fromUtf8("修复失败：%1 未能启动，请稍后重试！").arg(f.Sibling()));
    QVERIFY(w.frameGeometry().contains(w.ConfirmWindow()->geometry()));
    QVERIFY(!w.ConfirmWindow()->findChild<QToolButton *>("ok")->isVisible());
    SaveShot(w.ConfirmWindow(), "serrow-failed-tip.png");

    // The one-key repair that cannot bring it up says the same.
    w.ConfirmWindow()->hide();
    // Runs the repair directly, without the confirmation question.
    w.SlotoneKeyRecover();
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 4, 30000);
    QTRY_VERIFY(w.ConfirmWindow()->isVisible());
    QCOMPARE(info->text(), QString::fromUtf8("修复失败：%1 未能启动，请稍后重试！").arg(f.Sibling()));
    w.ConfirmWindow()->hide();
}

void SerrowUiTest::siblingNotInstalledShowsInItsRow()
{
    WatchFixture f;
    QVERIFY(f.IsValid());
    // Removed before the window exists, so the first check already finds it missing.
    f.RemoveSibling();
    const pid_t video = f.StartVideo();
    QVERIFY(video > 0);
    Serrow w(f.Settings(), f.AppDir(), std::make_unique<CSystemProcessControl>(2000));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSignalSpy failed(w.Watchdog(), &CWatchdog::SigRestartFailed);
    QVERIFY(w.SlotchechProcessExist());
    QCOMPARE(Cell(w.Model(), 0, 1), QString::fromUtf8("正在运行"));
    QCOMPARE(Cell(w.Model(), 1, 1), QString::fromUtf8("未安装"));
    QVERIFY2(w.Model()->item(1, 1)->toolTip().contains(f.SiblingPath()), qPrintable(w.Model()->item(1, 1)->toolTip()));
    ExpectNoCellElided(w);
    // No restart is attempted for a program that is not installed, and no tip opens.
    QCOMPARE(failed.count(), 0);
    QVERIFY(!w.ConfirmWindow()->isVisible());
    // The video program is left running: it logged no "term".
    QCOMPARE(f.Count(f.VideoPath(), "term"), 0);
    SaveShot(&w, "serrow-not-installed.png");
}

void SerrowUiTest::repairWithoutSiblingSaysSoInsteadOfWarning()
{
    WatchFixture f;
    QVERIFY(f.IsValid());
    const pid_t video = f.StartVideo();
    QVERIFY(video > 0);
    QVERIFY(f.StartSibling() > 0);
    Serrow w(f.Settings(), f.AppDir(), std::make_unique<CSystemProcessControl>(2000));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *info = w.ConfirmWindow()->findChild<QLabel *>("messageInfo");
    auto *ok = w.ConfirmWindow()->findChild<QToolButton *>("ok");
    const QString notInstalled = QString::fromUtf8("%1 未安装，\n无法一键修复！").arg(f.Sibling());

    // Gone while the question was open: confirming says so.
    QTest::mouseClick(w.findChild<QToolButton *>("tb_recover"), Qt::LeftButton);
    QTRY_VERIFY(w.ConfirmWindow()->isVisible());
    QCOMPARE(info->text(), QString::fromUtf8("当前视频将关闭，确认要一键修复吗？"));
    // Removed while the question is open, so the removal is only found when ok is pressed.
    f.RemoveSibling();
    QTest::mouseClick(ok, Qt::LeftButton);
    ExpectTip(w, notInstalled);
    // ExpectTip's failures return only from the helper, so the test stops here instead of going on
    // in a broken state.
    if (QTest::currentTestFailed())
        return;
    w.ConfirmWindow()->hide();

    // Gone before the button is pressed: no question that the video will close.
    QTest::mouseClick(w.findChild<QToolButton *>("tb_recover"), Qt::LeftButton);
    ExpectTip(w, notInstalled);
    if (QTest::currentTestFailed())
        return;
    SaveShot(w.ConfirmWindow(), "serrow-repair-not-installed.png");
    w.ConfirmWindow()->hide();
    QCOMPARE(f.Count(f.VideoPath(), "term"), 0);
    // Signal 0 checks only that the process still exists: the video program was never closed.
    QCOMPARE(::kill(video, 0), 0);
}

void SerrowUiTest::hideButtonWithoutTrayMinimises()
{
    // The button's other path, hiding to the tray, is not what this test checks.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        QSKIP("a tray is there: the button hides the window");
    WatchFixture f;
    Serrow w(f.Settings(), f.AppDir(), std::make_unique<CSystemProcessControl>(100));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.findChild<QToolButton *>("tBtn_hide"), Qt::LeftButton);
    QTRY_VERIFY(w.isMinimized());
    // A context-menu activation leaves the window minimised; only a trigger restores it.
    w.TrayIconAction(QSystemTrayIcon::Context);
    QVERIFY(w.isMinimized());
    w.TrayIconAction(QSystemTrayIcon::Trigger);
    QTRY_VERIFY(!w.isMinimized());
    QVERIFY(w.isVisible());
}

void SerrowUiTest::programRestartsSiblingAndQuitsOnSigterm()
{
    WatchFixture f;
    QVERIFY(f.IsValid());
    pid_t video = f.StartVideo();
    QVERIFY(video > 0);
    QFile ini(f.AppDir() + "/Serrow.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The two-string arg fills %1 and %2 at once; the chained int arg then fills %3.
    ini.write(QString("[Watch]\nVideoProgram=%1\nSiblingProgram=%2\nPort=%3\nCheckIntervalMs=100\n")
                  .arg(f.Video(), f.Sibling())
                  .arg(f.Port())
                  .toUtf8());
    ini.close();

    QProcess serrow;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program run without a display; console logging is turned off
    // through the environment.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TRESSIC_CONSOLE", "off");
    serrow.setProcessEnvironment(env);
    serrow.setWorkingDirectory(f.AppDir());
    serrow.start(f.AppDir() + "/Serrow", QStringList());
    QVERIFY(serrow.waitForStarted());
    // Exactly one start in the sibling's log shows the program restarted it once within 10 s.
    QTRY_VERIFY_WITH_TIMEOUT(f.Count(f.SiblingPath(), "start") == 1, 10000);
    // Before starting the sibling, the program ended the video program whose pid the fixture
    // recorded.
    QCOMPARE(f.Log(f.VideoPath()).last(), QString("term %1").arg(video));
    QCOMPARE(serrow.state(), QProcess::Running);

    ::kill(static_cast<pid_t>(serrow.processId()), SIGTERM);
    QVERIFY(serrow.waitForFinished(5000));
    QCOMPARE(serrow.exitStatus(), QProcess::NormalExit);
    QCOMPARE(serrow.exitCode(), 0);
}

// QTEST_MAIN supplies main with an application object; the moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(SerrowUiTest)
#include "ui_tests.moc"
