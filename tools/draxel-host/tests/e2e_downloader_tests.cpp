// The Downloader end to end, hung: installed beside the video program as the
// full installation has it, started by the playback bar's download-centre
// button clicked on the host's display as a user clicks it, then stopped
// (SIGSTOP): its window is there, and it takes no connection. Many more
// clicks on that button, or hand-offs of a recording range through the
// window's menu and the range dialog, than its listen queue holds never hold
// the program: the page's commands through the host control are answered
// after each, and each hand-off is reported to the page as ended.
#include "E2eCatalogue.h"
#include "E2eWindow.h"

#include "suite/testing/BusyMachine.h"
#include "suite/testing/ScopedEnvironment.h"
#include "win32/Process.h"
#include "win32/WindowMessage.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <unistd.h>
#include <vector>

namespace {

using e2e::PageCommand;

// More clicks or hand-offs than a receiver's listen queue (16) holds.
const int kClicks = 20;
const int kHandOffs = 20;
// Places on the host's window (1024×720, the program below its caption):
// the playback bar's download-centre button, from the window's lower right
// corner, and a point in the first play window.
const int kDownloadCentreFromRight = 88;
const int kDownloadCentreFromBottom = 24;
const QPoint kInFirstWindow(200, 200);
// Places from a pop-up's lower right corner: the menu's last entry (the
// playback menu's "下载录像"), the range dialog's "确认".
const QPoint kLastMenuEntryFromCorner(100, 16);
const QPoint kConfirmFromCorner(148, 32);
const char kRangeDialogTitle[] = "下载录像";
const char kSerial[] = "E2EDL0001";
const char kStore[] = "SDL";
const char kStoreName[] = "下载店";
const int kHandOffSendTimeoutMs = 300;
const char kHostTitle[] = "draxel-host";
const char kDownloaderTitle[] = "下载中心";
// The program's log: a start of the Downloader (by the bar), a click on the
// button that sent a raise which failed or found the last one still under
// way, a range whose send the stopped Downloader never confirmed.
const char kStartedLog[] = "CplaybackToolBar::sendMessage";
const char kOpenExeLog[] = "Open exe";
const char kRaiseFailedLog[] = "raise of the download program failed";
const char kRaiseWaitingLog[] = "the download program has not answered the last raise yet";
const char kNotHandedOverLog[] = "download task not confirmed by the download program (timed out after";
// A range given to the hand-off; one whose send was cancelled as the
// program quit; one that never went; the host's kill of a program that did
// not quit within its grace.
const char kHandedToLog[] = "download task handed to the hand-off";
const char kCancelledLog[] = "download task not confirmed by the download program (cancelled";
const char kNotSentLog[] = "download task not delivered";
const char kKilledLog[] = "did not quit within";
constexpr int kLookEveryMs = 100; // a log file, the process table and X windows have no signal to wait on
// A playback's start, in the page's playback-control events.
constexpr int kCtrlStarted = 0;
// The page's report of the download state: the hand-off has ended.
constexpr int kDownloadEnded = 0;

// The program's X display as xdotool drives it: shown windows found by
// name or under the pointer, their place on the screen, and the pointer
// moved and clicked as a mouse does (through the X test extension).
class Display {
public:
    explicit Display(QProcessEnvironment environment) : m_environment(std::move(environment)) {}
    // Why the last call failed.
    QString Why() const { return m_why; }

    // The first shown window whose name matches the pattern; empty when none.
    QString Find(const QString &namePattern)
    {
        const auto found = Run({"search", "--onlyvisible", "--name", namePattern});
        return found ? found->split('\n').first() : QString();
    }
    // The top-level window under the pointer; empty when it cannot be told.
    QString UnderPointer()
    {
        const auto location = Run({"getmouselocation", "--shell"});
        return location ? Value(*location, "WINDOW") : QString();
    }
    // Where the window is on the screen; empty when it cannot be told.
    QRect Place(const QString &window)
    {
        const auto geometry = Run({"getwindowgeometry", "--shell", window});
        if (!geometry)
            return QRect();
        return QRect(Value(*geometry, "X").toInt(), Value(*geometry, "Y").toInt(), Value(*geometry, "WIDTH").toInt(),
                     Value(*geometry, "HEIGHT").toInt());
    }
    // Moves the pointer to the point of the screen and clicks the button
    // there (0: moves only).
    bool ClickAt(const QPoint &at, int button = 1)
    {
        QStringList args{"mousemove", QString::number(at.x()), QString::number(at.y())};
        if (button > 0)
            args << "click" << QString::number(button);
        return bool(Run(args));
    }

private:
    // xdotool's standard output, or nothing with the reason kept.
    std::optional<QString> Run(const QStringList &args)
    {
        QProcess tool;
        tool.setProcessEnvironment(m_environment);
        tool.start(QStringLiteral("xdotool"), args);
        if (!tool.waitForFinished() || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
            m_why = QStringLiteral("xdotool %1: %2 %3")
                        .arg(args.join(' '), tool.errorString(), QString::fromUtf8(tool.readAllStandardError()));
            return std::nullopt;
        }
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }
    // A value of xdotool's --shell output ("NAME=value" lines).
    static QString Value(const QString &shell, const char *name)
    {
        return QRegularExpression(QStringLiteral("^%1=(\\S+)$").arg(name), QRegularExpression::MultilineOption)
            .match(shell)
            .captured(1);
    }

    QProcessEnvironment m_environment;
    QString m_why;
};

// Whether the process is stopped (state T in its stat line).
bool IsStopped(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const int end = text.lastIndexOf(')'); // the name may hold blanks
    return end > 0 && text.mid(end + 2, 1) == "T";
}

// One NVR channel recorded all day.
QByteArray Catalogue()
{
    const QJsonObject recording{{"dailySpans", QJsonArray{"00:00:00-23:59:59"}},
                                {"fileMinutes", 60},
                                {"keepDays", 30},
                                {"noRecordDates", QJsonArray{}},
                                {"noRecordEvery", 0},
                                {"noRecordOffset", 0},
                                {"sources", QJsonObject{}}};
    const QJsonObject channel{{"channelCode", ""},       {"channelId", QStringLiteral("%1-1").arg(kSerial)},
                              {"channelName", "大门1"},  {"channelNo", 1},
                              {"levels", QJsonArray{0}}, {"presets", QJsonArray{}},
                              {"recording", recording},  {"support_ptz", 0},
                              {"support_talk", 0}};
    const QJsonArray levels{QJsonObject{
        {"height", 180}, {"streamType", 2}, {"videoLevel", 0}, {"videoQualityName", "流畅"}, {"width", 320}}};
    const QJsonObject device{{"deviceClass", 0},        {"deviceModel", "NVR-4"},
                             {"deviceSerial", kSerial}, {"deviceType", 2},
                             {"isEncrypt", 0},          {"online", 1},
                             {"validateCode", ""},      {"channels", QJsonArray{channel}}};
    const QJsonObject store{{"storeId", kStore}, {"storeName", kStoreName}, {"devices", QJsonArray{device}}};
    return QJsonDocument(QJsonObject{{"qualityLevels", levels}, {"stores", QJsonArray{store}}}).toJson();
}

// The page's playback of the channel yesterday.
QJsonObject PlaybackArguments()
{
    const QString day = QDate::currentDate().addDays(-1).toString("yyyy-MM-dd");
    const QJsonObject data{{"deviceSerial", kSerial},
                           {"channelNo", 1},
                           {"channelId", QStringLiteral("%1-1").arg(kSerial)},
                           {"channelName", "大门1"},
                           {"storeName", kStoreName},
                           {"storeId", kStore},
                           {"startTime", day + " 00:00:00"},
                           {"endTime", day + " 23:59:59"}};
    return QJsonObject{{"response", QJsonObject{{"data", data}}}};
}

// The host on the catalogue, in playback mode, with the Downloader
// installed beside the program.
class HungDownloader : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_run.IsValid()) << m_run.Why().toStdString();
        ASSERT_NO_FATAL_FAILURE(PlaceDownloader());
        // A hand-off's send ends soon, so that the sends queued behind it
        // report within the test.
        m_run.WriteSetting("Download", "HandOffSendTimeoutMs", QString::number(m_sendTimeoutMs));
        ASSERT_NO_FATAL_FAILURE(e2e::StartOnCatalogue(m_run, "downloader-catalogue.json", Catalogue()));
        const QJsonObject version = m_run.Events("FireOcxVersion").value(0);
        m_publicKey = version["arguments"]["pubkey"].toString();
        const QJsonObject init{{"layout", 2},
                               {"response", QJsonObject{{"data", QJsonObject{{"appKey", "e2e-app-key"},
                                                                             {"quvexToken", "e2e-token"},
                                                                             {"userName", "e2e"}}}}}};
        m_run.Send(PageCommand("Init", init));
        m_run.Send(PageCommand("ChangeModel", QJsonObject{{"model", 1}}));
        m_windows = WndCount();
        ASSERT_GT(m_windows, 0);
    }
    void TearDown() override
    {
        // A program still waiting for the stopped Downloader goes on once it
        // has gone; one it started meanwhile goes after the quit.
        EndDownloaders();
        if (m_run.VorlaRunning()) {
            EXPECT_EQ(m_run.Finish(), 0);
        }
        EndDownloaders();
    }

    // The Downloader beside the program, with its skins and texts, as the
    // full installation lays them out.
    void PlaceDownloader()
    {
        const QString bin = qEnvironmentVariable("SUITE_BIN_DIR");
        // A hard link keeps the folder cheap, a copy where none can be made.
        const bool linked =
            ::link(QFile::encodeName(bin + "/Downloader").constData(), QFile::encodeName(Program()).constData()) == 0;
        ASSERT_TRUE(linked || QFile::copy(bin + "/Downloader", Program())) << "no Downloader in " << bin.toStdString();
        for (const char *folder : {"skin", "language"})
            ASSERT_TRUE(QFile::link(bin + "/" + folder, m_run.AppDir() + "/" + folder)) << folder;
    }

    // The grid's count as the page's GetLayout answers it. The grid's own
    // reports of earlier changes may come after the line the test started
    // from, but not after the answer to a later command.
    int WndCount()
    {
        const int from = m_run.LineCount();
        m_run.Send(PageCommand("GetLayout"));
        m_run.Send(PageCommand("GetOCXVersion"));
        if (!m_run.WaitForEvent("FireOcxVersion", CE2eHarness::kDefaultWaitMs, from))
            return -1;
        const int barrier = m_run.IndexOf(
            [](const QJsonObject &line) { return CE2eHarness::EventName(line) == "FireOcxVersion"; }, from);
        int count = -1;
        for (int i = from; i < barrier; ++i)
            if (CE2eHarness::EventName(m_run.Lines()[i]) == "FireWndCount")
                count = m_run.Lines()[i]["event"]["arguments"]["wndNum"].toInt();
        return count;
    }

    QString Program() const { return m_run.AppDir() + "/Downloader"; }
    std::vector<pid_t> Downloaders() const
    {
        const auto found = win32::FindProcessesByExePath(Program().toStdString());
        return found ? *found : std::vector<pid_t>();
    }
    void EndDownloaders()
    {
        for (pid_t pid : Downloaders())
            ::kill(pid, SIGKILL); // ends a stopped process too
        Until([this] { return Downloaders().empty(); });
    }

    // Waits (reading the host's lines meanwhile) until the condition holds.
    bool Until(const std::function<bool()> &condition, int timeoutMs = CE2eHarness::kDefaultWaitMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            m_run.WaitFor([](const QJsonObject &) { return false; }, kLookEveryMs, m_run.LineCount());
        }
        return true;
    }

    // Whether the Downloader's window is served, looked up as the video
    // program does, in the run's link folder.
    bool DownloaderWindowThere() const
    {
        const suite::ScopedEnvironment runtime("XDG_RUNTIME_DIR",
                                               QFile::encodeName(m_run.AppDir() + "/run").constData());
        return win32::FindWindowW(L"Qt5QWindow", QString::fromUtf8(kDownloaderTitle).toStdWString().c_str()) != nullptr;
    }

    // The host's window on the program's display; empty when not found.
    QRect HostPlace(Display &display)
    {
        // A search that meets a window going away (a tip, a menu) fails
        // once; the host's window is there all along.
        QRect place;
        Until([&] {
            const QString host = display.Find(QStringLiteral("^%1$").arg(kHostTitle));
            place = host.isEmpty() ? QRect() : display.Place(host);
            return !place.isEmpty();
        });
        return place;
    }

    // A click on the playback bar's download-centre button; empty when it
    // was made, else why not.
    QString ClickDownloadCentre()
    {
        Display display(m_run.VorlaEnvironment());
        const QRect host = HostPlace(display);
        if (host.isEmpty())
            return "no host window: " + display.Why();
        const QPoint button(host.right() + 1 - kDownloadCentreFromRight, host.bottom() + 1 - kDownloadCentreFromBottom);
        return display.ClickAt(button) ? QString() : display.Why();
    }

    // Hands the first window's range over as a user does: a right click in
    // the window, the menu's "下载录像", the range dialog's "确认" on the
    // range it proposes. Empty when the dialog took it, else why not.
    QString HandOverRange()
    {
        Display display(m_run.VorlaEnvironment());
        const QRect host = HostPlace(display);
        if (host.isEmpty())
            return "no host window: " + display.Why();
        const QPoint inWindow = host.topLeft() + kInFirstWindow;
        if (!display.ClickAt(inWindow, 0))
            return display.Why();
        const QString below = display.UnderPointer();
        if (!display.ClickAt(inWindow, 3))
            return display.Why();
        // The menu opens with its corner at the pointer.
        QString menu;
        if (!Until([&] {
                menu = display.UnderPointer();
                return !menu.isEmpty() && menu != below;
            }))
            return QStringLiteral("no menu");
        const QRect menuPlace = display.Place(menu);
        if (menuPlace.isEmpty() || !display.ClickAt(menuPlace.bottomRight() + QPoint(1, 1) - kLastMenuEntryFromCorner))
            return "the menu's entry: " + display.Why();
        const QString title = QStringLiteral("^%1$").arg(kRangeDialogTitle);
        QString dialog;
        if (!Until([&] {
                dialog = display.Find(title);
                return !dialog.isEmpty();
            }))
            return QStringLiteral("no range dialog");
        const QRect dialogPlace = display.Place(dialog);
        if (dialogPlace.isEmpty() || !display.ClickAt(dialogPlace.bottomRight() + QPoint(1, 1) - kConfirmFromCorner))
            return "the dialog's confirm: " + display.Why();
        if (!Until([&] { return display.Find(title).isEmpty(); }))
            return QStringLiteral("the range dialog stayed open");
        return QString();
    }

    // The page's commands after a step are answered as ever, and at once:
    // a step that held the program's GUI thread holds the answer back.
    void ExpectPageAnswered(int from, const std::string &step)
    {
        QElapsedTimer asked;
        asked.start();
        m_run.Send(PageCommand("GetOCXVersion"));
        m_run.Send(PageCommand("GetLayout"));
        const auto version = m_run.WaitForEvent("FireOcxVersion", CE2eHarness::kDefaultWaitMs, from);
        ASSERT_TRUE(version) << "GetOCXVersion unanswered after " << step;
        EXPECT_LE(asked.elapsed(), suite::kBusyMachineLateness.count())
            << "the page waited " << asked.elapsed() << " ms for its answer after " << step;
        EXPECT_EQ((*version)["event"]["arguments"]["pubkey"].toString(), m_publicKey) << step;
        const auto count = m_run.WaitForEvent("FireWndCount", CE2eHarness::kDefaultWaitMs, from);
        ASSERT_TRUE(count) << "GetLayout unanswered after " << step;
        EXPECT_EQ((*count)["event"]["arguments"]["wndNum"].toInt(), m_windows) << step;
    }

    // The first click on the download-centre button starts the Downloader
    // from the application folder; once its window is there, it is stopped.
    void StartAndStopDownloader()
    {
        ASSERT_EQ(ClickDownloadCentre(), QString());
        ASSERT_TRUE(Until([this] { return LogCount(kOpenExeLog) == 1; })) << "the click did not reach the button";
        EXPECT_TRUE(m_run.VorlaLog().contains(kStartedLog));
        ASSERT_TRUE(Until([this] { return Downloaders().size() == 1 && DownloaderWindowThere(); }))
            << "the Downloader's window did not come";
        m_downloader = Downloaders().front();
        ASSERT_EQ(::kill(m_downloader, SIGSTOP), 0);
        ASSERT_TRUE(Until([this] { return IsStopped(m_downloader); }));
    }

    int LogCount(const QString &text) const { return m_run.VorlaLog().count(text); }
    // Clicks the program has taken since the Downloader's start: each one
    // either sends a raise, whose failure is logged at its bound, or finds
    // the last raise still under way.
    int ClicksTaken() const { return LogCount(kRaiseFailedLog) + LogCount(kRaiseWaitingLog); }

    // The page's playback of the channel, started.
    void StartThePlayback()
    {
        const int from = m_run.LineCount();
        m_run.Send(PageCommand("StartPlayback", PlaybackArguments()));
        ASSERT_TRUE(m_run.WaitFor(
            [](const QJsonObject &line) {
                return CE2eHarness::EventName(line) == "PlaybackCtrlCallback" &&
                       line["event"]["arguments"]["ctrlType"].toInt(-1) == kCtrlStarted;
            },
            CE2eHarness::kDefaultWaitMs, from))
            << "the playback did not start";
    }

    CE2eHarness m_run;
    QString m_publicKey;
    int m_windows = 0;
    pid_t m_downloader = 0;
    int m_sendTimeoutMs = kHandOffSendTimeoutMs;
};

// The ranges' sends are bounded far beyond the test: one is under way when
// the host ends the program.
class HungDownloaderAtQuit : public HungDownloader {
protected:
    HungDownloaderAtQuit() { m_sendTimeoutMs = 120000; }
};

} // namespace

TEST_F(HungDownloader, DownloadCentreClicksNeverHoldThePagesCommands)
{
    ASSERT_NO_FATAL_FAILURE(StartAndStopDownloader());
    for (int click = 1; click <= kClicks; ++click) {
        const int from = m_run.LineCount();
        ASSERT_EQ(ClickDownloadCentre(), QString()) << "click " << click;
        ASSERT_NO_FATAL_FAILURE(ExpectPageAnswered(from, "click " + std::to_string(click)));
    }

    // Every click was taken: a raise that timed out, or one that found the
    // last raise still waiting. The stopped Downloader counts as there: it
    // was neither started again nor made to say "starting".
    ASSERT_TRUE(Until([this] { return ClicksTaken() == kClicks; })) << ClicksTaken() << " clicks taken of " << kClicks;
    const int failed = LogCount(kRaiseFailedLog);
    EXPECT_GE(failed, 1);
    EXPECT_EQ(LogCount(QStringLiteral("%1 (error %2)").arg(kRaiseFailedLog).arg(win32::ERROR_TIMEOUT)), failed)
        << "a raise failed otherwise than by its time-out";
    EXPECT_EQ(LogCount(kOpenExeLog), 1);
    EXPECT_EQ(Downloaders(), std::vector<pid_t>{m_downloader});
    EXPECT_FALSE(m_run.Tips().contains(QStringLiteral("请稍后启动中..."))) << m_run.Tips().join('\n').toStdString();
}

TEST_F(HungDownloader, RangeHandOffsNeverHoldThePagesCommandsAndEachEndsNotHandedOver)
{
    ASSERT_NO_FATAL_FAILURE(StartAndStopDownloader());
    ASSERT_NO_FATAL_FAILURE(StartThePlayback());

    for (int handOff = 1; handOff <= kHandOffs; ++handOff) {
        const int from = m_run.LineCount();
        const std::string step = "hand-off " + std::to_string(handOff);
        ASSERT_EQ(HandOverRange(), QString()) << step;
        ASSERT_NO_FATAL_FAILURE(ExpectPageAnswered(from, step));
        // The send to the stopped Downloader ends at its bound, and the page
        // hears that the hand-off has ended.
        const auto state = m_run.WaitForEvent("FireDownloadState", CE2eHarness::kDefaultWaitMs, from);
        ASSERT_TRUE(state) << "no end of " << step;
        EXPECT_EQ((*state)["event"]["arguments"]["state"].toInt(-1), kDownloadEnded) << step;
    }
    EXPECT_EQ(m_run.Events("FireDownloadState").size(), kHandOffs);
    ASSERT_TRUE(Until([this] { return LogCount(kNotHandedOverLog) == kHandOffs; }))
        << LogCount(kNotHandedOverLog) << " hand-offs reported of " << kHandOffs;
    // The stopped Downloader's window counts as there: no second start, no
    // tip that it is missing.
    EXPECT_EQ(LogCount(kOpenExeLog), 1);
    EXPECT_EQ(Downloaders(), std::vector<pid_t>{m_downloader});
    EXPECT_FALSE(m_run.Tips().contains(QStringLiteral("下载器未启动"))) << m_run.Tips().join('\n').toStdString();
}

// The host ends the program (the page's quit: the control's release, which
// kills a program that has not quit within its short grace) while the first
// range's send to the stopped Downloader is under way and two more ranges
// wait behind it. The program does not wait out the send: it quits within
// the grace, and before it goes each range is in its log and in the failure
// tip, the one under way as not confirmed, the others as not sent.
TEST_F(HungDownloaderAtQuit, EachRangeIsReportedWhenTheHostEndsTheProgram)
{
    const int ranges = 3;
    ASSERT_NO_FATAL_FAILURE(StartAndStopDownloader());
    ASSERT_NO_FATAL_FAILURE(StartThePlayback());
    for (int range = 1; range <= ranges; ++range) {
        ASSERT_EQ(HandOverRange(), QString()) << "range " << range;
        ASSERT_TRUE(Until([&] { return LogCount(kHandedToLog) == range; })) << "range " << range << " not handed";
    }
    ASSERT_EQ(LogCount(QStringLiteral("not confirmed")), 0) << "the first send is no longer under way";

    EXPECT_EQ(m_run.Finish(), 0) << m_run.HostStderr().toStdString();
    ASSERT_FALSE(m_run.VorlaRunning());
    QFile hostLog(m_run.AppDir() + "/logs/draxel-host.log");
    ASSERT_TRUE(hostLog.open(QIODevice::ReadOnly)) << "no host log";
    EXPECT_FALSE(QString::fromUtf8(hostLog.readAll()).contains(kKilledLog))
        << "the host killed the program: it did not quit within the grace";
    EXPECT_EQ(LogCount(kCancelledLog), 1) << "the range under way";
    EXPECT_EQ(LogCount(kNotSentLog), ranges - 1) << "the ranges behind it";
    const QStringList tips = m_run.Tips();
    ASSERT_FALSE(tips.isEmpty());
    EXPECT_EQ(tips.back(), QStringLiteral("下载器未响应\\n1段录像未确认交给下载器\\n2段录像未交给下载器"))
        << tips.join('\n').toStdString();
    const QString vorlaLog = m_run.VorlaLog();
    EXPECT_EQ(vorlaLog.count(QRegularExpression(QStringLiteral("ShowTip kind=2 [^\n]*段录像"))), ranges)
        << "each range told in the failure tip";
}
