#include "CBase64.h"
#include "CPublicConfig.h"
#include "CloudAddress.h"
#include "RSAHelper.h"
#include "TestTools.h"
#include "suite/testing/BusyMachine.h"
#include "suite/testing/DeepLinks.h"
#include "suite/testing/HungLockHolder.h"
#include "suite/testing/ScopedAppDir.h"
#include "suite/testing/ScopedEnvironment.h"
#include "suite/testing/SpinUntil.h"
#include "win32/CodePage.h"
#include "win32/Process.h"
#include "win32/Profile.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <chrono>
#include <fstream>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test gets an empty application folder and home folder.
class Config : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = testtools::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir / "app");
        fs::create_directories(m_dir / "home");
        m_appDir.emplace((m_dir / "app").string());
        m_environment.Set("HOME", (m_dir / "home").string());
        m_cfg = CPublicConfig::GetInstance();
        m_ini = (m_dir / "app" / "Vorla.ini").string();
    }
    void TearDown() override
    {
        m_cfg->FlushPendingWrites();
        m_appDir.reset();
        fs::remove_all(m_dir);
    }
    // What the file holds once the values set so far are written.
    std::string raw(const char *group, const char *key)
    {
        m_cfg->FlushPendingWrites();
        std::string v;
        return win32::ReadProfileValue(m_ini, group, key, &v) ? v : "<none>";
    }
    QString home() const { return QString::fromStdString((m_dir / "home").string()); }

    fs::path m_dir;
    std::string m_ini;
    std::optional<suite::ScopedAppDir> m_appDir;
    suite::ScopedEnvironment m_environment;
    CPublicConfig *m_cfg = nullptr;
};

QString Today()
{
    QDate d = QDate::currentDate();
    return QStringLiteral("%1/%2/%3")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

} // namespace

TEST_F(Config, FirstStartWithoutSettingsFile)
{
    EXPECT_EQ(m_cfg->GetConfigFilePath(), QString::fromStdString(m_ini));
    EXPECT_EQ(m_cfg->GetLayout(false), 3);
    EXPECT_FALSE(fs::exists(m_ini)); // the layout reader writes nothing
    EXPECT_TRUE(m_cfg->IsDigZoomInTip());
    EXPECT_TRUE(m_cfg->IsStandardMp4());
    EXPECT_FALSE(m_cfg->IsOpenSound());
    EXPECT_FALSE(m_cfg->HasOpenSoundKey());
    EXPECT_FALSE(m_cfg->IsDebugSwitch());
    EXPECT_FALSE(m_cfg->IsBackForward());
    EXPECT_EQ(m_cfg->GetTalkMode(), 0);
    EXPECT_EQ(m_cfg->GetRecordRootPath(), home() + "/Record");
    EXPECT_EQ(raw("Path", "RecordPath"), (home() + "/Record").toStdString());
    EXPECT_EQ(m_cfg->GetInstantKeepSecond(), 60);
    EXPECT_EQ(raw("InstantPlay", "KeepSecond"), "60");
    EXPECT_EQ(m_cfg->GetErrorMessage(5), QStringLiteral("未定义的错误!"));
}

TEST_F(Config, TypedSettingsRoundTrip)
{
    m_cfg->SetOpenSound(true);
    EXPECT_TRUE(m_cfg->IsOpenSound());
    EXPECT_TRUE(m_cfg->HasOpenSoundKey());
    m_cfg->SetTalkMode(2);
    EXPECT_EQ(m_cfg->GetTalkMode(), 2);
    m_cfg->SetStandardMp4(false);
    EXPECT_FALSE(m_cfg->IsStandardMp4());
    m_cfg->SetDigZoomInTip();
    EXPECT_FALSE(m_cfg->IsDigZoomInTip());
    m_cfg->SetLayout(9, true);
    EXPECT_EQ(m_cfg->GetLayout(true), 9);
    EXPECT_EQ(m_cfg->GetLayout(false), 3);
    for (int i = 0; i < 5; ++i)
        m_cfg->WriteValue("Alarmtype", QStringLiteral("chk%1").arg(i), QString::number(i * 2));
    EXPECT_EQ(m_cfg->ReadValue("Alarmtype", "chk3"), "6");
    const QString chinese = QStringLiteral("录像/中文");
    m_cfg->SetRecordPath(home() + "/" + chinese);
    EXPECT_EQ(m_cfg->GetRecordRootPath(), home() + "/" + chinese);
    EXPECT_TRUE(QDir(home() + "/" + chinese).exists());
    EXPECT_EQ(raw("Path", "RecordPath"), (home() + "/" + chinese).toStdString()); // UTF-8 in the file
}

// A flood of layout switches: the caller never waits for the file, reads see
// the last value at once, and the file gets it with few writes.
TEST_F(Config, LayoutWritesAreDeferredAndCoalesced)
{
    std::mutex gate;
    std::atomic<int> writes{0};
    gate.lock();
    m_cfg->SetDeferredWriteHookForTest([&] {
        std::lock_guard<std::mutex> wait(gate);
        ++writes;
    });
    for (int i = 0; i < 1000; ++i)
        m_cfg->SetLayout(i % 17, (i & 1) != 0);
    m_cfg->SetLayout(4, false);
    m_cfg->SetLayout(9, true);
    // The writer is held in its first write, and nothing here waited for it.
    EXPECT_EQ(m_cfg->GetLayout(false), 4);
    EXPECT_EQ(m_cfg->GetLayout(true), 9);
    gate.unlock();
    m_cfg->FlushPendingWrites();
    m_cfg->SetDeferredWriteHookForTest(nullptr);
    EXPECT_EQ(raw("Layout", "Preview"), "4");
    EXPECT_EQ(raw("Layout", "Playback"), "9");
    EXPECT_LE(writes.load(), 4);

    // A direct write wins over a value still waiting.
    gate.lock();
    m_cfg->SetDeferredWriteHookForTest([&] { std::lock_guard<std::mutex> wait(gate); });
    m_cfg->SetLayout(2, false);
    m_cfg->WriteConfigFile("Layout", "Preview", "6");
    gate.unlock();
    m_cfg->FlushPendingWrites();
    m_cfg->SetDeferredWriteHookForTest(nullptr);
    EXPECT_EQ(raw("Layout", "Preview"), "6");
    EXPECT_EQ(m_cfg->GetLayout(false), 6);
}

// Another program of the user hung while it holds the settings file's lock:
// a setter returns at once, the reads answer with the value set, of several
// values of a key the last is the one written, and the quit's wait for them
// ends at its bound with the file as it was. Once the holder has gone, the
// next write gets through.
TEST_F(Config, AHungHolderNeitherHoldsTheCallerNorHidesTheNewValue)
{
    const std::string lock = win32::ProfileWriteLockPath(m_ini);
    const struct {
        const char *what;
        suite::LockHolderRecord record;
    } holders[] = {
        {"a holder naming itself", {}},
        {"a record naming another running process", {long(::getpid()), long(::syscall(SYS_gettid))}},
    };
    for (const auto &h : holders) {
        SCOPED_TRACE(h.what);
        ASSERT_TRUE(win32::WritePrivateProfileString("Ability", "openSound", "0", m_ini.c_str()));
        ASSERT_TRUE(win32::WritePrivateProfileString("Ability", "talkMode", "0", m_ini.c_str()));
        suite::HungLockHolder holder(lock, h.record);
        ASSERT_TRUE(holder.Holding()) << holder.Why();
        const auto start = std::chrono::steady_clock::now();
        m_cfg->SetOpenSound(true);
        m_cfg->SetTalkMode(1);
        m_cfg->SetTalkMode(2);
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        EXPECT_LE(took.count(), suite::kBusyMachineLateness.count()) << "ms the setters waited for the holder";
        EXPECT_TRUE(m_cfg->IsOpenSound());
        EXPECT_TRUE(m_cfg->HasOpenSoundKey());
        EXPECT_EQ(m_cfg->GetTalkMode(), 2);

        // Shorter than any wait of a write for a holder: they are all still
        // under way.
        const std::chrono::milliseconds bound(300);
        const auto quit = std::chrono::steady_clock::now();
        EXPECT_FALSE(m_cfg->FinishPendingWrites(bound));
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - quit);
        EXPECT_LE(waited.count(), (bound + suite::kBusyMachineLateness).count()) << "ms the quit waited";
        std::string value;
        EXPECT_TRUE(win32::ReadProfileValue(m_ini, "Ability", "openSound", &value) && value == "0") << value;
        EXPECT_FALSE(m_cfg->IsOpenSound()) << "a value given up no longer answers";
        // The write under way ends once the holder has gone.
        holder.LetGo();
        m_cfg->FlushPendingWrites();
    }
    m_cfg->SetTalkMode(3);
    EXPECT_EQ(raw("Ability", "talkMode"), "3");
}

// A write the file refuses (its lock cannot be had: a folder stands in its
// place) is told once, on the application's thread, with the file in the
// reason; a value set again before its write is not told, only the last.
// The file keeps its value; the value refused answers the reads until the
// program ends.
TEST_F(Config, ARefusedWriteIsToldOnTheApplicationsThread)
{
    int argc = 1;
    char name[] = "config_tests";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    win32::WritePrivateProfileString("Layout", "Preview", "4", m_ini.c_str());
    const std::string lock = win32::ProfileWriteLockPath(m_ini);
    fs::remove(lock);
    fs::create_directory(lock);

    std::vector<std::pair<QString, QThread *>> told;
    const auto tell = [&told](const char *which) {
        return [&told, which](const win32::ProfileRefusal &refusal) {
            told.emplace_back(QString::fromLatin1(which) + ": " + QString::fromStdString(refusal.Text()),
                              QThread::currentThread());
        };
    };
    std::mutex gate;
    gate.lock();
    m_cfg->SetDeferredWriteHookForTest([&] { std::lock_guard<std::mutex> wait(gate); });
    m_cfg->SetLayout(2, false, tell("first"));
    m_cfg->SetLayout(5, false, tell("last"));
    EXPECT_EQ(m_cfg->GetLayout(false), 5);
    gate.unlock();
    m_cfg->FlushPendingWrites();
    m_cfg->SetDeferredWriteHookForTest(nullptr);
    EXPECT_TRUE(told.empty()) << "told before the application's thread ran";
    EXPECT_TRUE(suite::SpinUntil([&] { return !told.empty(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].first.startsWith("last: settings file " + QString::fromStdString(m_ini)))
        << told[0].first.toStdString();
    EXPECT_TRUE(told[0].first.contains("lock")) << told[0].first.toStdString();
    EXPECT_EQ(told[0].second, app.thread());
    EXPECT_EQ(raw("Layout", "Preview"), "4");
    EXPECT_EQ(m_cfg->GetLayout(false), 5);
    fs::remove(lock);
}

TEST_F(Config, StoredTextsAsTheReadersTakeThem)
{
    struct Case {
        const char *layout;
        int expected;
    } layouts[] = {{"17", 1}, {"-2", 1}, {"0", 0}, {"16", 16}, {"abc", 0}, {"", 3}};
    for (const auto &c : layouts) {
        m_cfg->WriteConfigFile("Layout", "Preview", c.layout);
        EXPECT_EQ(m_cfg->GetLayout(false), c.expected) << c.layout;
    }
    for (const char *v : {"TRUE", "01", " 1x"}) {
        m_cfg->WriteConfigFile("Tips", "DigZoomIn", v);
        EXPECT_FALSE(m_cfg->IsDigZoomInTip()) << v;
    }
    m_cfg->WriteConfigFile("Ability", "backforward", "3");
    EXPECT_TRUE(m_cfg->IsBackForward());
    m_cfg->WriteConfigFile("Switch", "harddecode", "1");
    EXPECT_TRUE(m_cfg->IsHardDecode());
    m_cfg->WriteConfigFile("InstantPlay", "KeepSecond", "x");
    EXPECT_EQ(m_cfg->GetInstantKeepSecond(), 0);

    // Values come back whole, past the old 254-byte read limit.
    const QString longValue = QString(80, QChar(0x4E2D)) + "tail" + QString(4, QChar(0x6587)); // 256 bytes
    m_cfg->WriteConfigFile("Link", "GraphicsRuntimeUrl", longValue);
    EXPECT_EQ(m_cfg->ReadValue("Link", "GraphicsRuntimeUrl"), longValue);
}

// Folders of the settings file: long Chinese ones whole; any form that
// depends on the reading process's current folder reads as the default, so
// nothing is made in the host's folder.
TEST_F(Config, FoldersFromTheSettingsFile)
{
    // 300 bytes of 录 in two names (one name holds at most 255 bytes).
    const QString longFolder = home() + "/" + QString(50, QChar(0x5F55)) + "/" + QString(50, QChar(0x5F55));
    const QString record = home() + "/Record";
    const auto snapRoot = [this] { return m_cfg->GetSnapRootPath(); };
    const auto recordRoot = [this] { return m_cfg->GetRecordRootPath(); };
    const auto lastSave = [this] { return m_cfg->GetLastSavePath(); };
    const auto snapToday = [this] { return m_cfg->GetSnapPath(); };
    // Short to write, past PATH_MAX when resolved, the current folder in the end.
    fs::create_directories(m_dir / "links");
    const QString deep = QString::fromStdString(suite::LayDeepLinks((m_dir / "links").string()));
    ASSERT_FALSE(deep.isEmpty());
    struct Case {
        const char *group, *key;
        QString stored;
        std::function<QString()> read;
        QString expected;
    } cases[] = {
        {"Path", "SnapPath", longFolder, snapRoot, longFolder},
        {"Path", "SnapPath", longFolder, snapToday, longFolder + "/" + Today()},
        {"Path", "RecordPath", longFolder, recordRoot, longFolder},
        {"InstantPlay", "LastSavePath", longFolder + "/", lastSave, longFolder + "/"},
        {"Path", "SnapPath", "rel/snap", snapToday, home() + "/Snap/" + Today()},
        {"Path", "RecordPath", "rel/rec", recordRoot, record},
        {"Path", "RecordPath", "/proc/self/cwd/rec", recordRoot, record},
        {"Path", "SnapPath", "/dev/fd/3/snap", snapRoot, home() + "/Snap"},
        {"InstantPlay", "LastSavePath", "rel/save/", lastSave, record},
        {"InstantPlay", "LastSavePath", "/proc/self/cwd/save/", lastSave, record},
        {"Path", "RecordPath", deep + "/rec", recordRoot, record},
        {"Path", "SnapPath", deep + "/snap", snapRoot, home() + "/Snap"},
        {"InstantPlay", "LastSavePath", deep + "/save/", lastSave, record},
    };
    // The host's current folder, to see that nothing lands in it.
    const fs::path cwd = m_dir / "host-cwd";
    fs::create_directories(cwd);
    const fs::path before = fs::current_path();
    fs::current_path(cwd);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key + std::string("=") + c.stored.toStdString());
        m_cfg->WriteConfigFile(c.group, c.key, c.stored);
        EXPECT_EQ(c.read().toStdString(), c.expected.toStdString());
        EXPECT_EQ(raw(c.group, c.key), c.stored.toStdString()); // the file keeps what the user wrote
        EXPECT_TRUE(fs::is_empty(cwd));
    }
    // The settings page cannot store such folders either.
    m_cfg->WriteConfigFile("Path", "SnapPath", longFolder);
    for (const QString &refused : {QString("rel/snap"), QString("/proc/self/cwd/snap")}) {
        m_cfg->SetSnapPath(refused);
        EXPECT_EQ(raw("Path", "SnapPath"), longFolder.toStdString()) << refused.toStdString();
    }
    EXPECT_TRUE(fs::is_empty(cwd));
    fs::current_path(before);
    EXPECT_TRUE(suite::RemoveTree((m_dir / "links").string()));
}

TEST_F(Config, PathsOfTodayAndLastSavePath)
{
    m_cfg->SetRecordPath("");
    EXPECT_EQ(raw("Path", "RecordPath"), "<none>"); // an empty path writes nothing
    QString rec = m_cfg->GetRecordPath();
    EXPECT_EQ(rec, home() + "/Record/" + Today());
    EXPECT_TRUE(QDir(rec).exists());
    EXPECT_EQ(m_cfg->GetCapturePath(), home() + "/Snap/" + Today());

    // Before any save: the recording folder, not the current folder.
    EXPECT_EQ(raw("InstantPlay", "LastSavePath"), "<none>");
    EXPECT_EQ(m_cfg->GetLastSavePath(), home() + "/Record");

    fs::create_directories(m_dir / "clips.old");
    testtools::WriteFile(m_dir / "clips.old" / "clip.mp4", "x");
    const std::string d = m_dir.string();
    struct Case {
        std::string in, stored;
    } cases[] = {
        {d + "/clips.old/clip.mp4", d + "/clips.old/"}, // a file: its folder
        {d + "/clips.old", d + "/clips.old/"},          // a folder with a dot stays a folder
        {d + "/clips.old/", d + "/clips.old/"},
        {"C:\\Videos\\clip.mp4", "C:/Videos/"},
        {"C:\\Videos", "C:/Videos/"},
    };
    for (const auto &c : cases) {
        m_cfg->SetLastSavePath(QString::fromStdString(c.in));
        EXPECT_EQ(raw("InstantPlay", "LastSavePath"), c.stored) << c.in;
    }
    m_cfg->SetLastSavePath(QString::fromStdString(d + "/new/sub"));
    EXPECT_EQ(m_cfg->GetLastSavePath().toStdString(), d + "/new/sub/");
    EXPECT_TRUE(fs::is_directory(d + "/new/sub"));
}

TEST_F(Config, ErrorTextsFromGb2312File)
{
    const std::string gb = win32::ConvertCodePage(win32::CP_UTF8, win32::CP_GB2312, "设备不在线");
    testtools::WriteFile(m_dir / "app" / "errConfig.ini", "[ErrorMessages]\r\n2003=" + gb + "\r\n2004=\r\n");
    EXPECT_EQ(m_cfg->GetErrorMessage(2003), QStringLiteral("设备不在线"));
    EXPECT_EQ(m_cfg->GetErrorMessage(2004), QStringLiteral("未定义的错误!"));
    EXPECT_EQ(m_cfg->GetErrorMessage(-1), QStringLiteral("未定义的错误!"));
}

// The texts are kept between look-ups and read again whenever the file is
// another one: edited (other size, or same size and a later time), replaced
// by a rename (same size and time, another file) or removed.
TEST_F(Config, ErrorTextsFollowTheFile)
{
    const fs::path file = m_dir / "app" / "errConfig.ini";
    const fs::path spare = m_dir / "errConfig.new";
    const QString none = QStringLiteral("未定义的错误!");
    const auto gb = [](const char *text) { return win32::ConvertCodePage(win32::CP_UTF8, win32::CP_GB2312, text); };
    const auto setTime = [](const fs::path &p, time_t seconds) {
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0) << p;
    };
    enum class Change { Remove, Write, WriteSameSizeLater, ReplaceSameSizeSameTime };
    struct Step {
        const char *what;
        Change change;
        const char *text; // value of 2003
        QString expected;
    };
    const Step steps[] = {
        {"no file yet", Change::Remove, nullptr, none},
        {"file appears", Change::Write, "设备不在线", QStringLiteral("设备不在线")},
        {"longer text", Change::Write, "设备不在线了", QStringLiteral("设备不在线了")},
        {"same size, later time", Change::WriteSameSizeLater, "通道不在线了", QStringLiteral("通道不在线了")},
        {"renamed over, same size and time", Change::ReplaceSameSizeSameTime, "通道已离线了",
         QStringLiteral("通道已离线了")},
        {"file removed", Change::Remove, nullptr, none},
    };
    time_t stamp = 1700000000;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        const std::string content = step.text ? "[ErrorMessages]\r\n2003=" + gb(step.text) + "\r\n" : "";
        switch (step.change) {
        case Change::Remove:
            fs::remove(file);
            break;
        case Change::Write:
            testtools::WriteFile(file, content);
            setTime(file, stamp);
            break;
        case Change::WriteSameSizeLater:
            ASSERT_EQ(fs::file_size(file), content.size());
            testtools::WriteFile(file, content);
            setTime(file, ++stamp);
            break;
        case Change::ReplaceSameSizeSameTime:
            ASSERT_EQ(fs::file_size(file), content.size());
            testtools::WriteFile(spare, content);
            setTime(spare, stamp);
            fs::rename(spare, file);
            break;
        }
        EXPECT_EQ(m_cfg->GetErrorMessage(2003), step.expected);
        EXPECT_EQ(m_cfg->GetErrorMessage(2003), step.expected) << "second look-up";
        EXPECT_EQ(m_cfg->GetErrorMessage(2004), none);
    }
}

// The shipped "errConfig.ini" has a user text for every failure code that the
// cloud-stream layer and the player define, so no play error of a camera
// reads "未定义的错误!". The codes come from the layers' headers, so a new
// code without a text fails here.
TEST_F(Config, ShippedErrorTextsCoverEveryLayerCode)
{
    const char *sourceDir = std::getenv("SUITE_SOURCE_DIR");
    ASSERT_NE(sourceDir, nullptr) << "SUITE_SOURCE_DIR is not set";
    const fs::path source(sourceDir);
    fs::copy_file(source / "vorla/foundation/res/errConfig.ini", m_dir / "app" / "errConfig.ini");
    struct Layer {
        const char *header;
        const char *codes; // name and value of each code
    };
    const Layer layers[] = {
        {"platform/halvane/include/halvane/Halvane.h", R"((HALVANE_ERR_\w+)\s*=\s*(-?\d+))"},
        {"platform/mavro/include/mavro/Mavro.h", R"((DAVO_ERR_\w+)\s*=\s*(\d+))"},
    };
    for (const Layer &layer : layers) {
        std::ifstream in(source / layer.header);
        ASSERT_TRUE(in) << layer.header;
        std::stringstream text;
        text << in.rdbuf();
        const std::string header = text.str();
        const std::regex pattern(layer.codes);
        int count = 0;
        for (auto it = std::sregex_iterator(header.begin(), header.end(), pattern); it != std::sregex_iterator();
             ++it, ++count) {
            const std::string name = (*it)[1];
            const int code = std::stoi((*it)[2]);
            const QString message = m_cfg->GetErrorMessage(code);
            EXPECT_NE(message, QStringLiteral("未定义的错误!")) << name << " " << code << " has no text";
            EXPECT_FALSE(message.contains(QChar::ReplacementCharacter)) << name << ": not GB2312";
        }
        // A header written another way must not pass with nothing checked.
        EXPECT_GE(count, 10) << layer.header;
    }
    EXPECT_EQ(m_cfg->GetErrorMessage(-10017), QStringLiteral("设备不在线，请检查设备网络"));
    EXPECT_EQ(m_cfg->GetErrorMessage(12345), QStringLiteral("未定义的错误!"));
}

TEST_F(Config, InitParameters)
{
    EXPECT_EQ(m_cfg->GetDeviceProxyUrl().endsWith("/api/velloran"), true);
    stInitParam p;
    p.videoLevel = 2;
    p.appKey = "app";
    p.quvexToken = "tok";
    p.userName = "user";
    p.platformId = "pid";
    p.authAddr = "https://auth.example.com";
    p.platAddr = "https://plat.example.com";
    p.isRecord = false;
    p.waterMark = true;
    p.supportTOVEK = false;
    p.iPreviewHideItem = 0x4;
    p.iPlayBackHideItem = 0x1;
    p.iConfigItem = 0x1;
    m_cfg->SetInitParam(p);
    EXPECT_EQ(m_cfg->GetVideoLevel(), 2);
    EXPECT_EQ(m_cfg->GetAppKey(), "app");
    EXPECT_EQ(m_cfg->GetAccessToken(), "tok");
    EXPECT_EQ(m_cfg->GetUserName(), "user");
    EXPECT_EQ(m_cfg->GetPlatformId(), "pid");
    EXPECT_FALSE(m_cfg->IsRecord());
    EXPECT_TRUE(m_cfg->IsWaterMark());
    EXPECT_FALSE(m_cfg->IsSupportTOVEK());
    EXPECT_TRUE(m_cfg->IsSupportPick());
    EXPECT_FALSE(m_cfg->IsPreviewItemShown(0x4));
    EXPECT_TRUE(m_cfg->IsPreviewItemShown(0x2));
    EXPECT_FALSE(m_cfg->IsPlaybackItemShown(0x1));
    EXPECT_TRUE(m_cfg->HasConfigItem(0x1));
    EXPECT_TRUE(m_cfg->IsPlayKeepLiveEnabled());
    EXPECT_EQ(m_cfg->GetPlayKeepLiveTime(), 30000);
    EXPECT_EQ(m_cfg->GetDeviceProxyUrl(), "https://plat.example.com/api/velloran");
    EXPECT_EQ(raw("Quvex", "AuthAddr"), "https://auth.example.com");
    EXPECT_EQ(raw("Quvex", "PlatAddr"), "https://plat.example.com");

    for (auto [right, expected] : {std::pair{1, true}, {-1, true}, {0, false}, {2, false}}) {
        p.isPtzRight = right;
        m_cfg->SetInitParam(p);
        EXPECT_EQ(m_cfg->IsPtzRight(), expected) << right;
    }

    // Addresses that are not https with a host name never reach the file.
    p.authAddr = "auth.example.com";
    p.platAddr = "http://plat.example.com\n[Quvex]";
    m_cfg->SetInitParam(p);
    EXPECT_EQ(m_cfg->GetAuthAddr(), DefaultCloudAuthAddr());
    EXPECT_EQ(m_cfg->GetPlatAddr(), DefaultCloudPlatAddr());
    EXPECT_EQ(raw("Quvex", "AuthAddr"), DefaultCloudAuthAddr().toStdString());
    EXPECT_EQ(raw("Quvex", "PlatAddr"), DefaultCloudPlatAddr().toStdString());
}

// The page's two addresses reach the file together, command after command:
// the download program never reads the authentication address of one and
// the platform address of another. The file is looked at before each write
// of the settings writer while the page sends its commands one after another.
TEST_F(Config, ThePagesTwoAddressesReachTheFileTogether)
{
    constexpr int kCommands = 300;
    const auto numberIn = [](const std::string &address, const char *host) {
        const std::string head = std::string("https://") + host;
        return address.compare(0, head.size(), head) == 0 ? std::atoi(address.c_str() + head.size()) : -1;
    };
    std::mutex seenMutex;
    std::vector<std::string> apart; // what a write found in the file
    int looks = 0;
    const auto look = [&] {
        std::string auth, plat;
        const bool hasAuth = win32::ReadProfileValue(m_ini, "Quvex", "AuthAddr", &auth);
        const bool hasPlat = win32::ReadProfileValue(m_ini, "Quvex", "PlatAddr", &plat);
        std::lock_guard<std::mutex> lock(seenMutex);
        ++looks;
        if (hasAuth != hasPlat || numberIn(auth, "auth") != numberIn(plat, "plat"))
            apart.push_back(auth + " with " + plat);
    };
    m_cfg->SetDeferredWriteHookForTest(look);
    stInitParam p;
    for (int i = 0; i < kCommands; ++i) {
        p.authAddr = QStringLiteral("https://auth%1.example.com").arg(i);
        p.platAddr = QStringLiteral("https://plat%1.example.com").arg(i);
        m_cfg->SetInitParam(p);
        // The next command once this one is written: each is a round of its own.
        m_cfg->FlushPendingWrites();
    }
    m_cfg->SetDeferredWriteHookForTest(nullptr);
    look();
    const std::string last = std::to_string(kCommands - 1);
    EXPECT_EQ(raw("Quvex", "AuthAddr"), "https://auth" + last + ".example.com");
    EXPECT_EQ(raw("Quvex", "PlatAddr"), "https://plat" + last + ".example.com");
    std::lock_guard<std::mutex> lock(seenMutex);
    EXPECT_TRUE(apart.empty()) << apart.size() << " of " << looks
                               << " looks found them apart, first: " << apart.front();
}

TEST_F(Config, CaptureParameters)
{
    stCaptureParam c;
    c.accessKeyId = "id";
    c.accessKeySecret = "secret";
    c.securityToken = "sts";
    c.bucket = "b";
    c.object = "o/";
    c.endpoint = "e";
    c.domain = "d";
    c.cname = true;
    c.deviceSerial = "C123";
    c.channelNo = 4;
    for (auto [sts, ws] : {std::pair{"ws", 1}, {"WS", 0}, {"", 0}, {"oss", 0}}) {
        c.stsType = sts;
        m_cfg->SetCaptureParam(c);
        EXPECT_EQ(m_cfg->IsWsStsType(), ws) << sts;
    }
    EXPECT_EQ(m_cfg->GetOssAccessKeyId(), "id");
    EXPECT_EQ(m_cfg->GetOssAccessKeySecret(), "secret");
    EXPECT_EQ(m_cfg->GetOssSecurityToken(), "sts");
    EXPECT_EQ(m_cfg->GetOssBucket(), "b");
    EXPECT_EQ(m_cfg->GetOssObject(), "o/");
    EXPECT_EQ(m_cfg->GetOssEndpoint(), "e");
    EXPECT_EQ(m_cfg->GetOssDomain(), "d");
    EXPECT_TRUE(m_cfg->IsOssCname());
    EXPECT_EQ(m_cfg->GetCaptureDeviceSerial(), "C123");
    EXPECT_EQ(m_cfg->GetCaptureChannelNo(), 4);
    m_cfg->SetCaptureDeviceSerial("D9");
    m_cfg->SetCaptureChannelNo(7);
    EXPECT_EQ(m_cfg->GetCaptureDeviceSerial(), "D9");
    EXPECT_EQ(m_cfg->GetCaptureChannelNo(), 7);
}

TEST_F(Config, KeyPairAndDecryption)
{
    std::string pub, pri;
    m_cfg->GenerateRsaKeyPair(pub, pri);
    ASSERT_FALSE(pub.empty());
    EXPECT_EQ(m_cfg->GetRsaPublicKey(), QString::fromStdString(pub));
    std::string cipher = CBase64::Encode(RSAHelper::RSAPubEncrypt("quvex-token", pub));
    std::string plain = "stale";
    m_cfg->RsaDecrypt(cipher, plain);
    EXPECT_EQ(plain, "quvex-token");
    m_cfg->RsaDecrypt("not base64!", plain);
    EXPECT_EQ(plain, "");
    m_cfg->RsaDecrypt(CBase64::Encode("short"), plain);
    EXPECT_EQ(plain, "");
}

TEST_F(Config, ReaderAndWriterThreads)
{
    stInitParam a, b;
    a.appKey = "key-a";
    a.quvexToken = "token-a";
    a.iConfigItem = 1;
    a.isPtzRight = 1;
    b.appKey = "key-b";
    b.quvexToken = "token-b";
    b.iConfigItem = 0;
    b.isPtzRight = 0;
    m_cfg->SetInitParam(b);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!stop) {
            QString k = m_cfg->GetAppKey();
            QString t = m_cfg->GetAccessToken();
            if ((k != "key-a" && k != "key-b") || (t != "token-a" && t != "token-b"))
                ++bad;
            (void)m_cfg->HasConfigItem(1);
            (void)m_cfg->IsPtzRight();
            (void)m_cfg->IsWsStsType();
            (void)m_cfg->GetDeviceProxyUrl();
        }
    });
    std::thread captureWriter([&] {
        stCaptureParam c;
        for (int i = 0; i < 200; ++i) {
            c.stsType = i % 2 ? "ws" : "oss";
            m_cfg->SetCaptureParam(c);
        }
    });
    for (int i = 0; i < 100; ++i)
        m_cfg->SetInitParam(i % 2 ? a : b);
    m_cfg->SetInitParam(a);
    captureWriter.join();
    stop = true;
    reader.join();
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(m_cfg->GetAppKey(), "key-a");
    EXPECT_TRUE(m_cfg->HasConfigItem(1));
}
