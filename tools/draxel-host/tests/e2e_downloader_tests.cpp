// The Downloader end to end: installed beside the video program as the full
// installation has it, started by the playback bar's download-centre button
// clicked on the host's display as a user clicks it, then stopped (SIGSTOP):
// its window is there, and it takes no connection. Clicks on the button
// meanwhile never hold the program: the page's commands through the host
// control are answered after each of them.
#include "E2eWindow.h"

#include "suite/testing/ScopedEnvironment.h"
#include "win32/Process.h"
#include "win32/WindowMessage.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <functional>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

using e2e::PageCommand;

// More clicks than the old receiver's listen queue (16) held.
const int kClicks = 20;
// The playback bar's download-centre button, from the lower right corner of
// the host's window (1024×720).
const int kDownloadCentreFromRight = 88;
const int kDownloadCentreFromBottom = 24;
const char kHostTitle[] = "draxel-host";
const char kDownloaderTitle[] = "下载中心";
// The log's words for a click on the button that the program took.
const char kStartedLog[] = "CplaybackToolBar::sendMessage";
const char kOpenExeLog[] = "Open exe";
const char kRaiseFailedLog[] = "raise of the download program failed";
const char kRaiseWaitingLog[] = "the download program has not answered the last raise yet";
constexpr int kLookEveryMs = 100; // a log file and the process table have no signal to wait on

// Runs xdotool on the program's display; its standard output, or nothing
// with the reason in *why.
std::optional<QString> Xdotool(const QProcessEnvironment &display, const QStringList &args, QString *why)
{
    QProcess tool;
    tool.setProcessEnvironment(display);
    tool.start(QStringLiteral("xdotool"), args);
    if (!tool.waitForFinished() || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        *why = QStringLiteral("xdotool %1: %2 %3")
                   .arg(args.join(' '), tool.errorString(), QString::fromUtf8(tool.readAllStandardError()));
        return std::nullopt;
    }
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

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

class HungDownloader : public EmbeddedWindow {
protected:
    // The Downloader beside the program, with its skins and texts, as the
    // full installation lays them out.
    void BeforeStart() override
    {
        const QString bin = qEnvironmentVariable("SUITE_BIN_DIR");
        const QString app = m_run.AppDir();
        // A hard link keeps the folder cheap, a copy where none can be made.
        const bool linked =
            ::link(QFile::encodeName(bin + "/Downloader").constData(), QFile::encodeName(Program()).constData()) == 0;
        EXPECT_TRUE(linked || QFile::copy(bin + "/Downloader", Program())) << "no Downloader in " << bin.toStdString();
        for (const char *folder : {"skin", "language"})
            EXPECT_TRUE(QFile::link(bin + "/" + folder, app + "/" + folder)) << folder;
    }
    void TearDown() override
    {
        // A program still waiting for the stopped Downloader goes on once it
        // has gone; one it started meanwhile goes after the quit.
        EndDownloaders();
        EmbeddedWindow::TearDown();
        EndDownloaders();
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

    // A click on the playback bar's download-centre button; empty when it
    // was made, else why not.
    QString ClickDownloadCentre()
    {
        const QProcessEnvironment display = m_run.VorlaEnvironment();
        QString why;
        const auto host = Xdotool(display, {"search", "--name", QStringLiteral("^%1$").arg(kHostTitle)}, &why);
        if (!host)
            return why;
        const QString window = host->split('\n').first();
        const auto size = Xdotool(display, {"getwindowgeometry", "--shell", window}, &why);
        if (!size)
            return why;
        const QRegularExpression width("WIDTH=(\\d+)");
        const QRegularExpression height("HEIGHT=(\\d+)");
        const int x = width.match(*size).captured(1).toInt() - kDownloadCentreFromRight;
        const int y = height.match(*size).captured(1).toInt() - kDownloadCentreFromBottom;
        if (!Xdotool(display, {"mousemove", "--window", window, QString::number(x), QString::number(y), "click", "1"},
                     &why))
            return why;
        return QString();
    }

    int LogCount(const QString &text) const { return m_run.VorlaLog().count(text); }
    // Clicks the program has taken since the Downloader's start: each one
    // either sends a raise, whose failure is logged at its bound, or finds
    // the last raise still under way.
    int ClicksTaken() const { return LogCount(kRaiseFailedLog) + LogCount(kRaiseWaitingLog); }
};

} // namespace

TEST_F(HungDownloader, DownloadCentreClicksNeverHoldThePagesCommands)
{
    ASSERT_TRUE(QFileInfo(Program()).isExecutable());
    SendInit("t", 2);
    m_run.Send(PageCommand("ChangeModel", QJsonObject{{"model", 1}}));
    const int windows = WndCount();
    ASSERT_GT(windows, 0);

    // The first click starts the Downloader from the application folder.
    ASSERT_EQ(ClickDownloadCentre(), QString());
    ASSERT_TRUE(Until([this] { return LogCount(kOpenExeLog) == 1; })) << "the click did not reach the button";
    EXPECT_TRUE(m_run.VorlaLog().contains(kStartedLog));
    ASSERT_TRUE(Until([this] { return Downloaders().size() == 1 && DownloaderWindowThere(); }))
        << "the Downloader's window did not come";
    const pid_t downloader = Downloaders().front();
    ASSERT_EQ(::kill(downloader, SIGSTOP), 0);
    ASSERT_TRUE(Until([downloader] { return IsStopped(downloader); }));

    for (int click = 1; click <= kClicks; ++click) {
        const int from = m_run.LineCount();
        ASSERT_EQ(ClickDownloadCentre(), QString()) << "click " << click;
        m_run.Send(PageCommand("GetOCXVersion"));
        m_run.Send(PageCommand("GetLayout"));
        const auto version = m_run.WaitForEvent("FireOcxVersion", CE2eHarness::kDefaultWaitMs, from);
        ASSERT_TRUE(version) << "GetOCXVersion unanswered after click " << click;
        EXPECT_EQ((*version)["event"]["arguments"]["pubkey"].toString(), m_publicKey) << "click " << click;
        const auto count = m_run.WaitForEvent("FireWndCount", CE2eHarness::kDefaultWaitMs, from);
        ASSERT_TRUE(count) << "GetLayout unanswered after click " << click;
        EXPECT_EQ((*count)["event"]["arguments"]["wndNum"].toInt(), windows) << "click " << click;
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
    EXPECT_EQ(Downloaders(), std::vector<pid_t>{downloader});
    EXPECT_FALSE(m_run.Tips().contains(QStringLiteral("请稍后启动中..."))) << m_run.Tips().join('\n').toStdString();
}
