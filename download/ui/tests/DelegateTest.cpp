/*
 * Tests the task delegate's painting, mouse handling and tool tips, along with the CRemainingTime
 * rate estimate it can use. A proxy style installed for the whole test case records each push
 * button and progress bar the delegate draws. Each record holds the carrier widget's object name,
 * the rectangle, the text, the progress and the state, so painting is checked as a list of Drawn
 * entries and not as pixels. PaintCellWith builds a one-task model and paints one cell into an
 * image. The mouse tests send made-up events at the centres of OperationRect and DeleteRect. The
 * tool-tip test shows a real CTaskTableView so that events go through its viewport.
 */
#include "DelegateTest.h"

#include "TaskFixtures.h"

#include "download/engine/Appfun.h"
#include "download/ui/CRemainingTime.h"
#include "download/ui/CTaskStatusTableViewDelegate.h"
#include "download/ui/CTaskTableView.h"
#include "download/ui/CTaskTableViewModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTest>
#include <QThread>
#include <QToolTip>

#include <cmath>

namespace {

// One recorded draw call; progress stays -1 for buttons and text stays empty for progress bars.
struct Drawn {
    QString carrier;
    QRect rect;
    QString text;
    int progress = -1;
    QStyle::State state;
};

// Records what the delegate asks the application style to draw.
class RecordingStyle : public QProxyStyle {
public:
    // Wrapping Fusion keeps the drawing real while making it the same on every platform.
    RecordingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    // Mutable because drawControl is const; PaintCellWith clears it before each paint.
    mutable QList<Drawn> drawn;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        Drawn d;
        // The delegate's carrier widgets are told apart by object name; with no widget the carrier
        // is empty.
        d.carrier = widget ? widget->objectName() : QString();
        d.rect = option->rect;
        d.state = option->state;
        // The element decides the option's real type, so each cast matches the element it is done
        // for.
        if (element == CE_PushButton)
            d.text = static_cast<const QStyleOptionButton *>(option)->text;
        if (element == CE_ProgressBar)
            d.progress = static_cast<const QStyleOptionProgressBar *>(option)->progress;
        // Other elements pass through to drawing without being recorded.
        if (element == CE_PushButton || element == CE_ProgressBar)
            drawn.append(d);
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

RecordingStyle *Recorder()
{
    // Valid only between initTestCase and cleanupTestCase, while the application style is the
    // recorder installed there.
    return static_cast<RecordingStyle *>(QApplication::style());
}

QList<Drawn> PaintCellWith(CTaskStatusTableViewDelegate &delegate, const quol_downloader::ptr_task_info &task,
                           int column, const QRect &rect)
{
    CTaskTableViewModel model;
    model.SetTaskList({task});
    QStyleOptionViewItem option;
    option.rect = rect;
    // The image reaches 60 px past the cell's right edge and 10 px below its bottom; for kCell,
    // right() is 309 and bottom() is 155, so the image is 369 by 165.
    QImage image(rect.right() + 60, rect.bottom() + 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    Recorder()->drawn.clear();
    delegate.paint(&painter, option, model.index(0, column));
    return Recorder()->drawn;
}

QList<Drawn> PaintCell(const quol_downloader::ptr_task_info &task, int column, const QRect &rect)
{
    CTaskStatusTableViewDelegate delegate;
    return PaintCellWith(delegate, task, column, rect);
}

int PercentWidth(const QString &text)
{
    // The expected width of the percent label, measured with the font and size given here.
    return QFontMetrics(QFont(QStringLiteral("Microsoft YaHei"), 12, QFont::Normal)).horizontalAdvance(text);
}

QMouseEvent Mouse(QEvent::Type type, const QPoint &pos)
{
    // Press and move hold the left button; a release reports no buttons held.
    return QMouseEvent(type, pos, pos, Qt::LeftButton,
                       type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
}

// The cell is 300 by 56 at (10, 100); 56 is also the row height the delegate's size hint gives.
const QRect kCell(10, 100, 300, 56);
} // namespace

void DelegateTest::initTestCase()
{
    // QApplication takes ownership of the style, so the recorder is deleted when cleanupTestCase
    // replaces it.
    QApplication::setStyle(new RecordingStyle);
}

void DelegateTest::cleanupTestCase()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void DelegateTest::paintStatusColumn_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("width");
    // The widths sit on both sides of 160 and 192, where the bar and percent rectangles change.
    for (int status : {1, 2, 3, 4, 8, 16, 64})
        for (int width : {100, 159, 160, 191, 192, 300})
            QTest::addRow("status %d, width %d", status, width) << status << width;
}

void DelegateTest::paintStatusColumn()
{
    QFETCH(int, status);
    QFETCH(int, width);
    const QRect cell(10, 100, width, 56);
    const int L = cell.left();
    const int T = cell.top();
    // Zero speed at width 192 and up checks the placeholder time; every other case uses 300 KiB/s.
    const double speed = status == 2 && width >= 192 ? 0.0 : 300.0 * 1024;
    auto task = MakeTask(status, QString(), 0.29, speed, 80u << 20, 20u << 20);
    const QList<Drawn> drawn = PaintCell(task, 2, cell);
    // Statuses 1, 8 and 16 draw no button or progress bar at all.
    if (status == 1 || status == 8 || status == 16) {
        QVERIFY2(drawn.isEmpty(), "coloured statuses are drawn as text, not through carriers");
        return;
    }
    QVERIFY(!drawn.isEmpty());
    const Drawn &text = drawn[0];
    QCOMPARE(text.carrier, QStringLiteral("DL_button_status"));
    // The status text starts 32 px in and 27 px down, as wide as the whole cell; at width 300 it
    // is (42, 127, 300, 16).
    QCOMPARE(text.rect, QRect(L + 32, T + 27, width, 16));
    const QString percent = QStringLiteral("28%"); // floor(100 * 0.29) = floor(28.999...)
    if (status == 2) {
        const QString remaining = speed == 0.0 ? QStringLiteral("--:--:--")
                                               : QString::fromStdString(FormatDuration(80 << 20, 20 << 20, speed));
        QCOMPARE(text.text, QString::fromStdString(FormatSpeed(speed)) + "  " + remaining);
        QCOMPARE(drawn.size(), 3);
        // The bar is 128 wide from width 160 up, otherwise the width minus 32 and never below
        // zero: width 100 gives 68 and width 159 gives 127.
        const int bar = width >= 160 ? 128 : std::max(0, width - 32);
        QCOMPARE(drawn[1].carrier, QStringLiteral("DL_progress"));
        QCOMPARE(drawn[1].rect, QRect(L + 32, T + 16, bar, 6));
        QCOMPARE(drawn[1].progress, 28);
        QCOMPARE(drawn[2].carrier, QStringLiteral("DL_button_percent_blue"));
        QCOMPARE(drawn[2].text, percent);
        // The percent label starts 6 px after the bar and gets zero width below 160; at width 300
        // its x is 10 + 32 + 128 + 6 = 176.
        QCOMPARE(drawn[2].rect, QRect(L + 32 + bar + 6, T + 13, width < 160 ? 0 : PercentWidth(percent), 12));
    } else if (status == 3 || status == 4) {
        // Stopped or paused, the row keeps how far the task got.
        QCOMPARE(text.text, status == 3 ? QStringLiteral("暂停") : QObject::tr("zelm_client_dl_pause"));
        QCOMPARE(drawn.size(), 3);
        QCOMPARE(drawn[1].carrier, QStringLiteral("DL_progress_gray"));
        // A stopped or paused bar stays 128 wide whatever the width, and its label collapses below
        // 192 and not 160.
        QCOMPARE(drawn[1].rect, QRect(L + 32, T + 16, 128, 6));
        QCOMPARE(drawn[1].progress, 28);
        QCOMPARE(drawn[2].carrier, QStringLiteral("DL_button_percent_gray"));
        QCOMPARE(drawn[2].text, percent);
        QCOMPARE(drawn[2].rect, QRect(L + 32 + 134, T + 13, width < 192 ? 0 : PercentWidth(percent), 12));
    } else {
        // Any other status, here 64, draws only the status carrier, with empty text.
        QCOMPARE(text.text, QString());
        QCOMPARE(drawn.size(), 1);
    }
}

void DelegateTest::paintOtherColumns()
{
    const int L = kCell.left();
    const int T = kCell.top();
    auto unnamed = MakeTask(2);
    unnamed->strFileName.clear();
    unnamed->request.path.filePath = QStringLiteral("/videos/file.mp4");
    // With no file name, the name column shows the request's file path.
    QList<Drawn> drawn = PaintCell(unnamed, 0, kCell);
    QCOMPARE(drawn.size(), 1);
    QCOMPARE(drawn[0].carrier, QStringLiteral("DL_button_name"));
    QCOMPARE(drawn[0].text, QStringLiteral("/videos/file.mp4"));
    // From 32 px in to 8 px before the cell's end: what is drawn stays in the cell.
    QCOMPARE(drawn[0].rect, QRect(L + 32, T + 20, 300 - 32 - 8, 16));
    unnamed->request.device.strFileBaseName = "通道1_";
    QCOMPARE(PaintCell(unnamed, 0, kCell)[0].text, QStringLiteral("通道1_"));

    // A zero size argument shows UNKNOWN in the size column.
    drawn = PaintCell(MakeTask(2, QString(), 0.1, 0, 0), 1, kCell);
    QCOMPARE(drawn[0].carrier, QStringLiteral("DL_button_file_size"));
    QCOMPARE(drawn[0].text, QStringLiteral("UNKNOWN"));
    QCOMPARE(PaintCell(MakeTask(2, QString(), 0.1, 0, 2048), 1, kCell)[0].text,
             QString::fromStdString(FormatFileSize(2048)));

    struct Case {
        int status;
        QString label;
    } cases[] = {{1, QObject::tr("zelm_client_dl_pause")},    {2, QObject::tr("zelm_client_dl_pause")},
                 {3, QObject::tr("zelm_client_dl_continue")}, {4, QObject::tr("zelm_client_dl_pause")},
                 {8, QStringLiteral("打开文件夹")},           {16, QObject::tr("zelm_client_dl_retry")},
                 {64, QObject::tr("zelm_client_dl_unknown")}};
    for (const Case &c : cases) {
        drawn = PaintCell(MakeTask(c.status), 3, kCell);
        // Each status draws exactly two buttons: its operation and delete.
        QCOMPARE(drawn.size(), 2);
        QCOMPARE(drawn[0].carrier, QStringLiteral("DL_button_oper"));
        QCOMPARE(drawn[0].text, c.label);
        // Both buttons are 65 wide and 24 apart, so delete starts at x = 10 + 32 + 65 + 24 = 131.
        QCOMPARE(drawn[0].rect, QRect(L + 32, T + 20, 65, 16));
        QCOMPARE(drawn[1].carrier, QStringLiteral("DL_button_delete"));
        QCOMPARE(drawn[1].text, QObject::tr("zelm_client_common_delete"));
        QCOMPARE(drawn[1].rect, QRect(L + 32 + 65 + 24, T + 20, 65, 16));
    }
    // For status 4 the tip names continue, while the painted label in the table above reads pause.
    QCOMPARE(CTaskStatusTableViewDelegate::OperationToolTip(4), QObject::tr("zelm_client_dl_continue"));
}

void DelegateTest::releaseOnOperationButton()
{
    CTaskTableViewModel model;
    model.SetTaskList({MakeTask(4)});
    CTaskStatusTableViewDelegate delegate;
    QSignalSpy oper(&delegate, &CTaskStatusTableViewDelegate::signalTaskOpreaton);
    QStyleOptionViewItem option;
    option.rect = kCell;
    const QPoint onOperation = delegate.OperationRect(kCell).center();
    QMouseEvent press = Mouse(QEvent::MouseButtonPress, onOperation);
    // A press on the button is taken but emits nothing; only the release emits, with the index and
    // the status.
    QVERIFY(delegate.editorEvent(&press, &model, option, model.index(0, 3)));
    QCOMPARE(oper.size(), 0);
    QMouseEvent release = Mouse(QEvent::MouseButtonRelease, onOperation);
    QVERIFY(delegate.editorEvent(&release, &model, option, model.index(0, 3)));
    QCOMPARE(oper.size(), 1);
    QCOMPARE(oper.at(0).at(1).toInt(), 4);
    QCOMPARE(oper.at(0).at(0).value<QModelIndex>(), model.index(0, 3));
    QMouseEvent move = Mouse(QEvent::MouseMove, onOperation);
    // Moving over a button is taken, moving off it is not, and no override cursor is left behind.
    QVERIFY(delegate.editorEvent(&move, &model, option, model.index(0, 3)));
    QMouseEvent away = Mouse(QEvent::MouseMove, QPoint(kCell.left() + 5, kCell.top() + 5));
    QVERIFY(!delegate.editorEvent(&away, &model, option, model.index(0, 3)));
    QVERIFY(!QGuiApplication::overrideCursor());
}

void DelegateTest::releaseOnDeleteButtonEmitsFromPool()
{
    CTaskTableViewModel model;
    model.SetTaskList({MakeTask(2), MakeTask(8)});
    // Held in a unique_ptr so that it can be destroyed at a chosen point at the end.
    auto delegate = std::make_unique<CTaskStatusTableViewDelegate>();
    QThread *emitter = nullptr;
    // The direct connection runs in the emitting thread and records it; the check below expects a
    // thread other than the test's.
    connect(
        delegate.get(), &CTaskStatusTableViewDelegate::signalDeleteData, this,
        [&emitter](const QModelIndex &) { emitter = QThread::currentThread(); }, Qt::DirectConnection);
    QObject receiver;
    QList<QModelIndex> received;
    QThread *receivedOn = nullptr;
    // The queued connection delivers in the receiver's thread, the test's own; QTRY_COMPARE runs
    // the event loop until it arrives.
    connect(
        delegate.get(), &CTaskStatusTableViewDelegate::signalDeleteData, &receiver,
        [&](const QModelIndex &index) {
            received.append(index);
            receivedOn = QThread::currentThread();
        },
        Qt::QueuedConnection);
    QStyleOptionViewItem option;
    option.rect = kCell;
    QMouseEvent release = Mouse(QEvent::MouseButtonRelease, delegate->DeleteRect(kCell).center());
    QVERIFY(delegate->editorEvent(&release, &model, option, model.index(1, 3)));
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received[0], model.index(1, 3));
    QCOMPARE(receivedOn, QThread::currentThread());
    QVERIFY(emitter && emitter != QThread::currentThread());
    // Locals declared after the unique_ptr would be destroyed before it; resetting here ends the
    // delegate while emitter, receiver and received still exist.
    delegate.reset();
}

void DelegateTest::doubleClickAndGapClicks()
{
    CTaskTableViewModel model;
    model.SetTaskList({MakeTask(2)});
    CTaskStatusTableViewDelegate delegate;
    QSignalSpy oper(&delegate, &CTaskStatusTableViewDelegate::signalTaskOpreaton);
    QSignalSpy del(&delegate, &CTaskStatusTableViewDelegate::signalDeleteData);
    QStyleOptionViewItem option;
    option.rect = kCell;
    QMouseEvent dbl = Mouse(QEvent::MouseButtonDblClick, delegate.OperationRect(kCell).center());
    // A double-click on the operation button is taken and emits nothing.
    QVERIFY(delegate.editorEvent(&dbl, &model, option, model.index(0, 3)));
    // 10 px right of the operation button, inside the 24 px gap before delete.
    const QPoint gap(delegate.OperationRect(kCell).right() + 10, delegate.OperationRect(kCell).center().y());
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e = Mouse(type, gap);
        QVERIFY(!delegate.editorEvent(&e, &model, option, model.index(0, 3)));
    }
    QEvent other(QEvent::KeyPress);
    // Events that are not mouse events are not taken.
    QVERIFY(!delegate.editorEvent(&other, &model, option, model.index(0, 3)));
    QCOMPARE(oper.size(), 0);
    QCOMPARE(del.size(), 0);
    QCOMPARE(delegate.sizeHint(option, model.index(0, 0)).height(), 56);
}

void DelegateTest::nameToolTip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("lines");
    const QString digits = QStringLiteral("20260101120000");
    QTest::newRow("short") << QStringLiteral("a.mp4") << QStringList{"a.mp4"};
    // A name of exactly 42 characters stays on one line, so lines hold up to 42.
    QTest::newRow("exactly a line") << QString(42, 'x') << QStringList{QString(42, 'x')};
    // The usual name: the times stay whole on their lines.
    QTest::newRow("store, channel, times")
        << QStringLiteral("旗舰店_大门1_%1_%2_%3.mp4").arg(digits, digits, digits)
        << QStringList{QStringLiteral("旗舰店_大门1_%1_%2_").arg(digits, digits), digits + QStringLiteral(".mp4")};
    // The first line ends after "entrance " at 40 characters, because adding "hall" would make 44.
    QTest::newRow("words") << QStringLiteral("front door camera of the north entrance hall recording")
                           << QStringList{"front door camera of the north entrance ", "hall recording"};
    // Chinese text breaks between any two characters.
    QTest::newRow("chinese") << QString(50, QChar(0x95e8))
                             << QStringList{QString(42, QChar(0x95e8)), QString(8, QChar(0x95e8))};
    // A word longer than a line is cut at the line's end.
    QTest::newRow("one long word") << QString(100, 'y')
                                   << QStringList{QString(42, 'y'), QString(42, 'y'), QString(16, 'y')};
    // The surrogate pair starts at unit 41, so a cut at 42 would split it; the whole pair moves to
    // the second line.
    QTest::newRow("surrogate pair at the cut")
        << QString(41, 'z') + QString::fromUtf8("\xF0\x9F\x93\xB9") + QString(5, 'z')
        << QStringList{QString(41, 'z'), QString::fromUtf8("\xF0\x9F\x93\xB9") + QString(5, 'z')};
}

void DelegateTest::nameToolTip()
{
    QFETCH(QString, name);
    QFETCH(QStringList, lines);
    const QString tip = CTaskStatusTableViewDelegate::NameToolTip(name);
    QCOMPARE(tip.split('\n'), lines);
    // The tip only inserts line breaks, so removing them gives back the name.
    QCOMPARE(QString(tip).remove('\n'), name);
}

void DelegateTest::failedStatusToolTipGivesTheReason()
{
    auto failed = MakeTask(16);
    failed->strFailReason = QStringLiteral("录像搜索失败：异常码-1 设备不在线");
    // With a reason, the tip is the reason followed by a retry hint on its own line; without one
    // it is a general failure text.
    QCOMPARE(CTaskStatusTableViewDelegate::StatusToolTip(*failed),
             QStringLiteral("录像搜索失败：异常码-1 设备不在线\n可点击重试"));
    failed->strFailReason.clear();
    QCOMPARE(CTaskStatusTableViewDelegate::StatusToolTip(*failed), QStringLiteral("下载失败，可点击重试"));
    // Statuses other than failed give no status tip.
    for (int status : {1, 2, 3, 4, 8})
        QVERIFY(CTaskStatusTableViewDelegate::StatusToolTip(*MakeTask(status)).isEmpty());
}

namespace {
// Where in the cell the help event lands.
enum class Spot { Centre, Operation, Delete, BetweenButtons };

quol_downloader::ptr_task_info TipTask(int status)
{
    // The long name makes the name tip wrap.
    auto task = MakeTask(status, QStringLiteral("旗舰店_大门1_20260101120000_20260101121000_20260101130000.mp4"));
    task->strFailReason = QStringLiteral("录像搜索失败：异常码-1");
    return task;
}
} // namespace

void DelegateTest::toolTipEventOfAnActiveWindowShowsTheTips_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("spot");
    QTest::addColumn<QString>("tip");
    const auto row = [](const char *name, int status, int column, Spot spot, const QString &tip) {
        QTest::newRow(name) << status << column << int(spot) << tip;
    };
    // Expected tips come from the same static functions the delegate uses.
    row("failed reason", 16, 2, Spot::Centre, CTaskStatusTableViewDelegate::StatusToolTip(*TipTask(16)));
    row("name", 16, 0, Spot::Centre, CTaskStatusTableViewDelegate::NameToolTip(TipTask(16)->strFileName));
    row("retry button", 16, 3, Spot::Operation, QObject::tr("zelm_client_dl_retry"));
    row("stopped task's button", 4, 3, Spot::Operation, QObject::tr("zelm_client_dl_continue"));
    row("delete button", 2, 3, Spot::Delete, QObject::tr("zelm_client_common_delete"));
    // An empty tip means the check is that no tip shows.
    row("between the buttons", 16, 3, Spot::BetweenButtons, QString());
    row("running status", 2, 2, Spot::Centre, QString());
    row("size", 16, 1, Spot::Centre, QString());
}

void DelegateTest::toolTipEventOfAnActiveWindowShowsTheTips()
{
    // The tool-tip event comes only to an active window, after the pointer
    // rested: it must keep the tips the mouse moves showed, not hide them.
    QFETCH(int, status);
    QFETCH(int, column);
    QFETCH(int, spot);
    QFETCH(QString, tip);
    CTaskTableViewModel model;
    model.SetTaskList({TipTask(status)});
    CTaskStatusTableViewDelegate delegate;
    CTaskTableView view;
    view.setModel(&model);
    // The Qt model and the hover-tracking model are the same object, so row states and repaints
    // refer to the same rows.
    view.SetModel(&model);
    view.setItemDelegate(&delegate);
    view.SetDelegate(&delegate);
    // Rows 56 high and columns 300 wide make visualRect give cells the size of kCell.
    view.verticalHeader()->setDefaultSectionSize(56);
    for (int c = 0; c < 4; ++c)
        view.setColumnWidth(c, 300);
    view.resize(1300, 300);
    view.show();
    QApplication::setActiveWindow(&view);
    QVERIFY(QTest::qWaitForWindowActive(&view));
    // Clear any tip left by an earlier row before the event is sent.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());

    const QRect cell = view.visualRect(model.index(0, column));
    QPoint at = cell.center();
    if (spot == int(Spot::Operation))
        at = delegate.OperationRect(cell).center();
    else if (spot == int(Spot::Delete))
        at = delegate.DeleteRect(cell).center();
    else if (spot == int(Spot::BetweenButtons))
        at = QPoint(delegate.OperationRect(cell).right() + 10, delegate.OperationRect(cell).center().y());
    // The position is in viewport coordinates, like visualRect; the global position is mapped from
    // the viewport.
    QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &help);
    if (tip.isEmpty()) {
        QVERIFY(!QToolTip::isVisible());
        return;
    }
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), tip);
    // Hide and wait, so the next row starts with no tip shown.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
}

void DelegateTest::remainingTimeOverAWindowOfReports()
{
    // Reports every 500 ms with bursts: 100 KiB, then 300 KiB, and so on.
    CRemainingTime rates;
    const std::string id = "t1";
    // An id that has never been seen has no rate.
    QCOMPARE(rates.Rate(id), 0.0);
    uint64_t bytes = 0;
    int64_t ms = 0;
    rates.AddSample(id, ms, bytes);
    QCOMPARE(rates.Rate(id), 0.0); // one report tells no rate
    const uint64_t total = 40u << 20;
    QList<int> secondsLeft;
    for (int i = 1; i <= 40; ++i) {
        ms += 500;
        // Odd reports add 100 KiB and even ones 300 KiB, so each second brings 400 KiB.
        bytes += (i % 2 ? 100u : 300u) << 10;
        rates.AddSample(id, ms, bytes);
        // From the 20th report, 20 steps of 500 ms span the ten-second window.
        if (i >= 20) // the window is full
            secondsLeft << int(double(total - bytes) / rates.Rate(id));
    }
    // The single reports' speeds differ threefold; the estimate only shrinks.
    for (int i = 1; i < secondsLeft.size(); ++i)
        QVERIFY2(secondsLeft[i] <= secondsLeft[i - 1], qPrintable(QString::number(i)));
    // The window's rate lies within 30 KiB/s of the 400 KiB/s average.
    QVERIFY(std::abs(rates.Rate(id) - 400.0 * 1024) < 30.0 * 1024);

    // Only the last ten seconds count: a faster link shows within them.
    for (int i = 0; i < 30; ++i) {
        ms += 500;
        // 512 KiB every 500 ms is 1 MiB/s; 30 reports span 15 s, so every earlier report has left
        // the window.
        bytes += 512u << 10;
        rates.AddSample(id, ms, bytes);
    }
    QCOMPARE(rates.Rate(id), 1024.0 * 1024);

    // A restart from the beginning starts a new series; a stopped task is forgotten.
    rates.AddSample(id, ms + 500, 0);
    QCOMPARE(rates.Rate(id), 0.0);
    // 1000 bytes over the 1000 ms since the restart gives 1000 bytes per second.
    rates.AddSample(id, ms + 1500, 1000);
    QCOMPARE(rates.Rate(id), 1000.0);
    rates.Forget(id);
    QCOMPARE(rates.Rate(id), 0.0);

    // The delegate shows the time left from the window's rate, not the last report's.
    CTaskStatusTableViewDelegate delegate;
    delegate.SetRemainingTime(&rates);
    // The task reports its own speed as 100 KiB/s.
    auto task = MakeTask(2, QString(), 0.25, 100.0 * 1024, 80u << 20, 20u << 20);
    task->SetTaskIndex(id);
    rates.AddSample(id, 0, 0);
    // 4000 KiB over 10000 ms gives 400 KiB/s.
    rates.AddSample(id, 10000, 4000u << 10); // 400 KiB/s
    const QRect cell(10, 100, 300, 56);
    const QList<Drawn> drawn = PaintCellWith(delegate, task, 2, cell);
    QVERIFY(!drawn.isEmpty());
    // The speed shown is the task's own 100 KiB/s, while the time left uses the window's 400
    // KiB/s.
    QCOMPARE(drawn[0].text, QString::fromStdString(FormatSpeed(100.0 * 1024)) + QStringLiteral("  ") +
                                QString::fromStdString(FormatDuration(80 << 20, 20 << 20, 400.0 * 1024)));
}
