// A recording download end to end, offscreen: a window of the main window
// (in this process) plays back a channel of the simulated cloud, the menu
// "download" and the range dialog give the range, the engine gives the
// channel's data, and the task goes over the window-message link to the
// real download program. The main window's launcher starts that program
// from a fresh application folder laid out as installed, with its own link
// folder (XDG_RUNTIME_DIR), temporary folder and logs; the program downloads
// the range from the simulated cloud into the task's folder.
#include "CMainWindow.h"

#include "CDownloadHandOff.h"
#include "CPublicConfig.h"
#include "GlobalApplication.h"
#include "SimulatedPlayback.h"
#include "stInitParam.h"
#include "suite/testing/CopyTree.h"
#include "suite/testing/ScopedAppDir.h"
#include "suite/testing/ScopedEnvironment.h"
#include "suite/testing/SpinUntil.h"
#include "suite/testing/TestAppFolder.h"
#include "win32/Process.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Long enough for a loaded machine to start the program and download.
constexpr int kWaitMs = 60000;
// The range the dialog's "30秒" button gives.
constexpr int kRangeSeconds = 30;

// The download programs running from one program file. Their owner ends
// them whatever the test's outcome, so a failed assertion leaves none.
class DownloaderProcesses {
public:
    explicit DownloaderProcesses(const QString &program) : m_program(QFileInfo(program).canonicalFilePath()) {}
    DownloaderProcesses(const DownloaderProcesses &) = delete;
    DownloaderProcesses &operator=(const DownloaderProcesses &) = delete;
    ~DownloaderProcesses() { EndAll(); }

    std::vector<pid_t> Running() const
    {
        std::vector<pid_t> ours;
        if (m_program.isEmpty())
            return ours;
        for (pid_t pid : win32::FindProcessesByName("Downloader"))
            if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == m_program)
                ours.push_back(pid);
        return ours;
    }
    // SIGTERM, on which the program saves and quits; SIGKILL after the grace.
    bool EndAll()
    {
        bool ended = true;
        for (pid_t pid : Running())
            ended = win32::EndProcess(pid, kGraceMs) && ended;
        return ended;
    }

private:
    static constexpr uint32_t kGraceMs = 10000;
    QString m_program;
};

// The file's length in seconds as ffprobe reads it; negative when it
// cannot (missing, or not yet a readable MP4).
double Mp4Seconds(const QString &path)
{
    if (!QFileInfo::exists(path))
        return -1;
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return -1;
    bool number = false;
    const double seconds = probe.readAllStandardOutput().trimmed().toDouble(&number);
    return number ? seconds : -1;
}

} // namespace

class DownloadToTheDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.IsValid());
        const QString bin = qEnvironmentVariable("SUITE_BIN_DIR");
        ASSERT_TRUE(QFileInfo(bin + "/Downloader").isExecutable()) << "no Downloader in " << bin.toStdString();
        ASSERT_FALSE(QStandardPaths::findExecutable("ffprobe").isEmpty()) << "ffprobe is needed";
        // The application folder as installed: the program, its libraries,
        // skin and translations, the shared settings file.
        ASSERT_TRUE(QDir().mkpath(AppDir()));
        ASSERT_TRUE(QFile::copy(bin + "/Downloader", AppDir() + "/Downloader"));
        for (const QString &library : QDir(bin).entryList({"*.so"}, QDir::Files))
            ASSERT_TRUE(QFile::copy(bin + "/" + library, AppDir() + "/" + library)) << library.toStdString();
        for (const char *folder : {"skin", "language"})
            ASSERT_TRUE(suite::CopyTree(bin + "/" + folder, AppDir() + "/" + folder)) << folder;
        QFile ini(AppDir() + "/Vorla.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Switch]\ndebug=0\n[Record]\nstandartmp4=1\n[Ability]\nopenSound=1\n[Path]\nRecordPath=" +
                  QFile::encodeName(VideoRoot()) + "\n");
        ini.close();
        // The link folder must be private to the user.
        ASSERT_TRUE(QDir().mkpath(m_root.Path() + "/run"));
        ASSERT_TRUE(
            QFile::setPermissions(m_root.Path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        ASSERT_TRUE(QDir().mkpath(m_root.Path() + "/tmp"));
        // Both programs find the link under the same runtime folder; the
        // download program's temporary files and logs stay in the run's.
        m_environment.Set("XDG_RUNTIME_DIR", m_root.Path() + "/run");
        m_environment.Set("TMPDIR", m_root.Path() + "/tmp");
        m_environment.Set("TRESSIC_LOG_DIR", m_root.Path() + "/logs");
        m_appDir.emplace(AppDir());
        m_downloaders = std::make_unique<DownloaderProcesses>(AppDir() + "/Downloader");

        m_window = std::make_unique<CMainWindow>();
        m_window->InitMainWindow();
        m_window->webInitParam(simulated::InitArguments());
        m_window->SlotCreatedFinshed();
        m_window->webChangeMode(1);
        ASSERT_TRUE(m_window->DownloadHandOff());
        // A loaded machine may open the program's window later than the
        // usual six seconds of searching.
        m_window->DownloadHandOff()->SetRetryInterval(1000);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        m_window.reset();
        m_downloaders.reset();
        m_appDir.reset();
        CPublicConfig::GetInstance()->SetInitParam(stInitParam());
    }
    CMainWindow &W() { return *m_window; }
    QString AppDir() const { return m_root.Path() + "/app"; }
    QString VideoRoot() const { return m_root.Path() + "/videos"; }
    // The end of the download program's log, for a failure's message.
    std::string DownloaderLog() const
    {
        QFile log(m_root.Path() + "/logs/Downloader.log");
        if (!log.open(QIODevice::ReadOnly))
            return "(no log of the download program)";
        return log.readAll().right(6000).toStdString();
    }

    // The settings the test sets in its application folder are written before it goes.
    suite::TestAppFolder<CPublicConfig> m_root;
    suite::ScopedEnvironment m_environment;
    std::optional<suite::ScopedAppDir> m_appDir;
    std::unique_ptr<DownloaderProcesses> m_downloaders;
    std::unique_ptr<CMainWindow> m_window;
};

TEST_F(DownloadToTheDownloaderTest, AMenuDownloadOfAPlayingChannelEndsAsTheRangesMp4)
{
    const simulated::Channel &channel = simulated::kEncryptedChannel;
    const QDate day = simulated::RecordedDay(channel);
    ASSERT_TRUE(day.isValid()) << "no recorded day of the channel";
    const int index = simulated::StartPlayback(W(), channel, day);
    ASSERT_GE(index, 0) << "the channel did not play";
    ASSERT_TRUE(m_downloaders->Running().empty());

    std::vector<QJsonObject> sent;
    int notSent = 0;
    QObject watch;
    CDownloadHandOff *handOff = W().DownloadHandOff();
    QObject::connect(handOff, &CDownloadHandOff::sigSent, &watch,
                     [&](const QJsonObject &task) { sent.push_back(task); });
    QObject::connect(handOff, &CDownloadHandOff::sigNotFound, &watch, [&] { ++notSent; });
    QObject::connect(handOff, &CDownloadHandOff::sigSendFailed, &watch, [&] { ++notSent; });
    const QDateTime begin(day, QTime(12, 0, 10));
    ASSERT_TRUE(simulated::ChooseRangeInTheDialog(W(), begin, "rBtn_thirty_sec"));
    ASSERT_TRUE(suite::SpinUntil([&] { return !sent.empty() || notSent > 0; }, kWaitMs));
    ASSERT_EQ(sent.size(), 1u) << DownloaderLog();
    EXPECT_EQ(m_downloaders->Running().size(), 1u) << "the main window started it from the application folder";

    // The download program names the file after the store, the channel and
    // the range, in the task's folder (today's under the recording root).
    const QJsonObject &task = sent.front();
    const QString folder = task.value("strDownloadPath").toString();
    EXPECT_TRUE(folder.startsWith(VideoRoot() + "/")) << folder.toStdString();
    const QString base =
        QStringLiteral("%1/%2_%3_%4_%5")
            .arg(folder, QString::fromUtf8(channel.storeName), QString::fromUtf8(channel.channelName),
                 begin.toString("yyyy-MM-ddhhmmss"), begin.addSecs(kRangeSeconds).toString("yyyy-MM-ddhhmmss"));
    // The file is readable while it grows; its length is the range once it is done.
    QElapsedTimer probed;
    double seconds = -1;
    const bool done = suite::SpinUntil(
        [&] {
            if (probed.isValid() && probed.elapsed() < 200)
                return false;
            probed.start();
            seconds = Mp4Seconds(base + ".mp4");
            return std::abs(seconds - kRangeSeconds) < 0.5;
        },
        kWaitMs);
    ASSERT_TRUE(done) << "length " << seconds
                      << "; in the folder: " << QDir(folder).entryList(QDir::Files).join(", ").toStdString() << "\n"
                      << DownloaderLog();
    EXPECT_TRUE(QFileInfo::exists(base + ".jpg")) << "the thumbnail";
    W().PreviewMgr()->ClosePlay(index, true, 0);

    EXPECT_TRUE(m_downloaders->EndAll()) << "the program did not end on SIGTERM";
    EXPECT_TRUE(m_downloaders->Running().empty());
}

int main(int argc, char **argv)
{
    suite::TestAppFolder<CPublicConfig> appDir;
    GlobalApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
