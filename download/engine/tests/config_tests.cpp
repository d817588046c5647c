#include "download/engine/Appfun.h"
#include "download/engine/AtomicFile.h"
#include "download/engine/CDLConfigOper.h"
#include "download/engine/CDlIniWriter.h"

#include "AppDirTest.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "suite/testing/BusyMachine.h"
#include "suite/testing/ChildWait.h"
#include "suite/testing/DeepLinks.h"
#include "suite/testing/HungLockHolder.h"
#include "suite/testing/LogCapture.h"
#include "suite/testing/SpinUntil.h"
#include "win32/Profile.h"

namespace {

class ConfigTest : public AppDirTest {
protected:
    void SetUp() override
    {
        AppDirTest::SetUp();
        if (HasFatalFailure())
            return;
        CDLConfigOper::InitConfigPath(QString());
    }
    void TearDown() override
    {
        CDLConfigOper::InitConfigPath(QString());
        AppDirTest::TearDown();
    }
    void WriteRaw(const QByteArray &bytes)
    {
        QFile f(CDLConfigOper::ConfigPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray ReadRaw()
    {
        QFile f(CDLConfigOper::ConfigPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void WriteOldIni(const QByteArray &text)
    {
        QFile f(dir.filePath("DlCfg.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

void ExpectDefaults(const QString &appDir)
{
    EXPECT_TRUE(CDLConfigOper::ReadConfig().isEmpty());
    EXPECT_EQ(CDLConfigOper::GetSavePath(), appDir);
    EXPECT_EQ(CDLConfigOper::GetDlMax(), 5);
    EXPECT_EQ(CDLConfigOper::GetPackage(), 536870912ULL);
    EXPECT_FALSE(CDLConfigOper::GetDelFile());
    EXPECT_FALSE(CDLConfigOper::GetDlAuto());
    EXPECT_FALSE(CDLConfigOper::GetShowSaveWnd());
}

} // namespace

TEST_F(ConfigTest, MissingOrDamagedFileGivesDefaults)
{
    ExpectDefaults(dir.path());
    for (const char *text : {"[]", "{\"Configure\": 5}", "{\"Other\": {}}", "{\"Configure\": {", "not json"}) {
        WriteRaw(text);
        ExpectDefaults(dir.path());
    }
}

TEST_F(ConfigTest, FlagsReadTextsNumbersAndBooleansAlike)
{
    struct {
        const char *json;
        bool expected;
    } cases[] = {{"\"1\"", true},  {"1", true},  {"true", true},   {"2", true},
                 {"\"0\"", false}, {"0", false}, {"false", false}, {"\"abc\"", false}};
    for (const auto &c : cases) {
        WriteRaw(QByteArray("{\"Configure\": {\"del_file\": ") + c.json + "}}");
        EXPECT_EQ(CDLConfigOper::GetDelFile(), c.expected) << c.json;
    }
}

TEST_F(ConfigTest, DefaultsWithoutOldIniKeepTheTemplateTypes)
{
    const QVariantMap config = CDLConfigOper::DefaultConfig();
    const QJsonObject json = QJsonObject::fromVariantMap(config);
    EXPECT_EQ(json.size(), 7);
    EXPECT_EQ(json.value("path").toString(), dir.path());
    EXPECT_EQ(json.value("show_savewnd"), QJsonValue("0"));
    EXPECT_EQ(json.value("dl_auto"), QJsonValue(0));
    EXPECT_EQ(json.value("dl_max"), QJsonValue(5));
    EXPECT_EQ(json.value("package"), QJsonValue("536870912"));
    EXPECT_EQ(json.value("del_file"), QJsonValue(0));
    EXPECT_EQ(json.value("dl_sound"), QJsonValue(0));
}

// "DlCfg.ini" of the older program, written by the profile functions: its
// groups and keys are found in any case, as those functions find them.
TEST_F(ConfigTest, OldIniIsReadAsTheProfileFunctionsWroteIt)
{
    WriteOldIni("[showsavewnd]\r\nBISSHOW = 1\r\n[CONFIG]\r\nSize=8\r\nPackage=1048576\r\n");
    const QVariantMap config = CDLConfigOper::DefaultConfig();
    EXPECT_EQ(config.value("show_savewnd").toString(), "1");
    EXPECT_EQ(config.value("dl_max").toInt(), 8);
    EXPECT_EQ(config.value("package").toString(), "1048576");

    WriteOldIni("[Config]\r\nsize=many\r\n");
    EXPECT_EQ(CDLConfigOper::DefaultConfig().value("dl_max").toInt(), CDLConfigOper::kDefaultDlMax);
}

TEST_F(ConfigTest, QuotesAndBackslashesStayInsideTheirValues)
{
    // An application folder and an old INI value that would have broken the
    // text template or slipped in extra keys.
    const QString odd = dir.filePath(QStringLiteral("app \"x\\y\" 目录"));
    ASSERT_TRUE(QDir().mkpath(odd));
    Appfun::SetAppDirForTest(odd);
    {
        QFile f(odd + "/DlCfg.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[ShowSaveWnd]\nbIsShow=1\n[Config]\nsize=7\n"
                "package=\"1\\\", \\\"del_file\\\": \\\"1\"\n");
    }
    const QVariantMap config = CDLConfigOper::DefaultConfig();
    EXPECT_EQ(config.value("path").toString(), odd);
    EXPECT_EQ(config.value("show_savewnd").toString(), "1");
    EXPECT_EQ(config.value("dl_max").toInt(), 7);
    EXPECT_EQ(config.value("del_file").toInt(), 0);
    EXPECT_EQ(config.size(), 7);

    ASSERT_TRUE(CDLConfigOper::WriteConfig(config));
    EXPECT_EQ(CDLConfigOper::ReadConfig(), config);
    EXPECT_EQ(CDLConfigOper::GetSavePath(), odd);
    EXPECT_FALSE(CDLConfigOper::GetDelFile());
    EXPECT_EQ(CDLConfigOper::GetDlMax(), 7);
}

TEST_F(ConfigTest, ARelativeDownloadFolderIsNeverTaken)
{
    // A relative folder would be made inside the program's own folder.
    struct Case {
        QString stored;
        QString read;
    };
    // Short to write, past PATH_MAX when resolved, the current folder in the end.
    const QString deep = QString::fromStdString(suite::LayDeepLinks(dir.path().toStdString()));
    ASSERT_FALSE(deep.isEmpty());
    const std::vector<Case> cases = {
        {deep + "/videos", dir.path()},
        {"rel/made/here", dir.path()},
        {"./videos", dir.path()},
        {"~/videos", dir.path()},
        {"", dir.path()},
        {"/proc/self/cwd/videos", dir.path()},
        {"/dev/fd/../cwd/videos", dir.path()},
        {dir.filePath("videos"), dir.filePath("videos")},
    };
    for (const Case &c : cases) {
        WriteRaw(QJsonDocument(QJsonObject{{"Configure", QJsonObject{{"path", c.stored}}}}).toJson());
        EXPECT_EQ(CDLConfigOper::GetSavePath().toStdString(), c.read.toStdString()) << c.stored.toStdString();
    }
    // The setter leaves a stored folder as it was rather than store one.
    ASSERT_TRUE(CDLConfigOper::SetSavePath(dir.filePath("mine")));
    EXPECT_FALSE(CDLConfigOper::SetSavePath("rel/made/here"));
    EXPECT_FALSE(CDLConfigOper::SetSavePath("/proc/self/cwd/made/here"));
    EXPECT_FALSE(CDLConfigOper::SetSavePath(deep + "/made/here"));
    EXPECT_EQ(CDLConfigOper::GetSavePath().toStdString(), dir.filePath("mine").toStdString());
    EXPECT_TRUE(suite::RemoveTree(dir.filePath("n").toStdString()));
}

namespace {} // namespace

// Each settings file of the program folder that is no regular file reads as
// absent at once: a FIFO would block the open, a device would be read until
// memory runs out.
TEST_F(ConfigTest, SettingsFilesThatAreNoPlainFilesReadAsAbsent)
{
    struct Kind {
        const char *name;
        std::function<bool(const QByteArray &)> make;
    } kinds[] = {
        {"fifo", [](const QByteArray &path) { return ::mkfifo(path.constData(), 0600) == 0; }},
        {"link to /dev/zero", [](const QByteArray &path) { return ::symlink("/dev/zero", path.constData()) == 0; }},
        {"folder", [](const QByteArray &path) { return ::mkdir(path.constData(), 0700) == 0; }},
    };
    struct File {
        const char *name;
        std::function<std::string()> read;
        std::string absent;
    } files[] = {
        {"DownloadConfig.json",
         [] {
             return std::to_string(CDLConfigOper::ReadConfig().size()) + " " +
                    std::to_string(CDLConfigOper::GetDlMax());
         },
         "0 5"},
        {"DlCfg.ini", [] { return std::to_string(CDLConfigOper::DefaultConfig().value("dl_max").toInt()); }, "5"},
        {"Vorla.ini", [] { return CDLConfigOper::ReadIni("Quvex", "AuthAddr", "none").toStdString(); }, "none"},
    };
    for (const File &f : files) {
        for (const Kind &k : kinds) {
            SCOPED_TRACE(std::string(f.name) + " as " + k.name);
            const QByteArray path = QFile::encodeName(dir.filePath(QLatin1String(f.name)));
            ASSERT_TRUE(k.make(path));
            EXPECT_EQ(suite::RunInChild(f.read), f.absent);
            ASSERT_TRUE(QFile::remove(path) || QDir().rmdir(path));
        }
    }
}

TEST_F(ConfigTest, WriteRoundTripsAndSettersOnlyReplaceExistingKeys)
{
    QVariantMap saved{
        {"package", quint64(1073741824)}, {"dl_max", "20"}, {"dl_auto", "1"}, {"del_file", "0"}, {"dl_sound", "1"}};
    ASSERT_TRUE(CDLConfigOper::WriteConfig(saved));
    EXPECT_TRUE(ReadRaw().startsWith("{\n    \"Configure\": {\n"));
    EXPECT_EQ(CDLConfigOper::GetPackage(), 1073741824ULL);
    EXPECT_EQ(CDLConfigOper::GetDlMax(), 20);
    EXPECT_TRUE(CDLConfigOper::GetDlAuto());
    EXPECT_EQ(CDLConfigOper::GetSavePath(), dir.path()); // the dialog drops "path"

    const QByteArray before = ReadRaw();
    EXPECT_TRUE(CDLConfigOper::SetSavePath("/elsewhere"));
    EXPECT_EQ(ReadRaw(), before);

    EXPECT_TRUE(CDLConfigOper::SetDelFile(1));
    EXPECT_TRUE(CDLConfigOper::GetDelFile());
    EXPECT_TRUE(CDLConfigOper::SetDelFile(2));
    EXPECT_FALSE(CDLConfigOper::GetDelFile());
}

TEST_F(ConfigTest, FailedWriteLeavesTheOldFile)
{
    CDLConfigOper::InitConfigPath("cfg");
    ASSERT_TRUE(CDLConfigOper::WriteConfig({{"dl_max", 3}}));
    const QByteArray before = ReadRaw();
    // The folder goes aside and a plain file takes its place: no file can be
    // made there, whoever runs the test.
    const QString folder = dir.filePath("cfg");
    const QString aside = dir.filePath("aside");
    ASSERT_TRUE(QDir().rename(folder, aside));
    {
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(CDLConfigOper::WriteConfig({{"dl_max", 4}}));
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(aside, folder));
    EXPECT_EQ(ReadRaw(), before);
    EXPECT_TRUE(QDir(folder).entryList({"*.json.*"}, QDir::Files).isEmpty());
}

TEST_F(ConfigTest, SubFolderSettingsFile)
{
    CDLConfigOper::InitConfigPath("cfg");
    EXPECT_TRUE(QDir(dir.filePath("cfg")).exists());
    ASSERT_TRUE(CDLConfigOper::WriteConfig({{"dl_max", 5}}));
    EXPECT_TRUE(QFile::exists(dir.filePath("cfg/DownloadConfig.json")));
    EXPECT_EQ(CDLConfigOper::GetDlMax(), 5);
}

TEST(AtomicFileTest, ShortWriteIsReportedAndTheOldFileStays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("x.json");
    ASSERT_TRUE(AtomicFile::Write(path, "old"));

    // A file-size limit makes the write stop part way, as a full disk would.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 1024;
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool ok = AtomicFile::Write(path, QByteArray(64 * 1024, 'x'), 0644, false, &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.contains("short write")) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"x.json"});
}

// A file that cannot be flushed (here a link to a device without a flush)
// is not renamed over the target: the old file stays, the call fails.
TEST(AtomicFileTest, ReplaceRenamesOnlyAFlushedFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("x.db"), fresh = dir.filePath("x.db.new");
    ASSERT_TRUE(AtomicFile::Write(path, "old"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), fresh));
    QString error;
    EXPECT_FALSE(AtomicFile::Replace(fresh, path, &error));
    EXPECT_TRUE(error.contains("cannot flush")) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old");

    ASSERT_TRUE(QFile::remove(fresh));
    ASSERT_TRUE(AtomicFile::Write(fresh, "new"));
    EXPECT_TRUE(AtomicFile::Replace(fresh, path, &error)) << error.toStdString();
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "new");
    EXPECT_FALSE(QFile::exists(fresh));
}

namespace {

class VorlaIniTest : public AppDirTest {
protected:
    void SetUp() override
    {
        AppDirTest::SetUp();
        if (HasFatalFailure())
            return;
        CDLConfigOper::ResetRememberedAddressesForTest();
    }
    void TearDown() override
    {
        CDLConfigOper::ResetRememberedAddressesForTest();
        AppDirTest::TearDown();
    }
    void WriteIniText(const QByteArray &text)
    {
        QFile f(CDLConfigOper::GetIniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    static std::string LockPath() { return win32::ProfileWriteLockPath(CDLConfigOper::GetIniPath().toStdString()); }
    static long long MsSince(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    }
};

// Long enough for any write that nobody holds up.
constexpr std::chrono::milliseconds kSettled(60000);

// Whether a lock of the file is waited for: a blocked request in /proc/locks.
bool LockWaitedFor(const std::string &path)
{
    struct stat st;
    QFile locks(QStringLiteral("/proc/locks"));
    if (::stat(path.c_str(), &st) != 0 || !locks.open(QIODevice::ReadOnly))
        return false;
    const QString inode = QString::number(st.st_ino);
    for (const QByteArray &line : locks.readAll().split('\n')) {
        // "1: -> OFDLCK ADVISORY  WRITE -1 08:01:5678 0 EOF"
        const QStringList f = QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() >= 7 && f[1] == QLatin1String("->") && f[6].section(QLatin1Char(':'), 2) == inode)
            return true;
    }
    return false;
}

} // namespace

TEST_F(VorlaIniTest, MissingFileGivesDefaults)
{
    EXPECT_EQ(CDLConfigOper::GetIniPath(), dir.filePath("Vorla.ini"));
    EXPECT_EQ(CDLConfigOper::GetAuthAddr(), QString());
    EXPECT_EQ(CDLConfigOper::GetPlatAddr(), QString());
    EXPECT_TRUE(CDLConfigOper::GetStandartMp4());
    EXPECT_EQ(CDLConfigOper::ReadIni("Quvex", "OldPlatAddr", ""), QString());
    EXPECT_FALSE(QFile::exists(CDLConfigOper::GetIniPath()));
}

TEST_F(VorlaIniTest, AddressesAreRememberedWhenTheKeyDisappears)
{
    WriteIniText("[Quvex]\nAuthAddr=https://auth.example.test\nPlatAddr=https://plat.example.test\n");
    EXPECT_EQ(CDLConfigOper::GetAuthAddr(), "https://auth.example.test");
    EXPECT_EQ(CDLConfigOper::GetPlatAddr(), "https://plat.example.test");
    WriteIniText("[Quvex]\nPlatAddr=https://new.example.test\n");
    EXPECT_EQ(CDLConfigOper::GetAuthAddr(), "https://auth.example.test");
    EXPECT_EQ(CDLConfigOper::GetPlatAddr(), "https://new.example.test");
}

TEST_F(VorlaIniTest, StandardMp4IsTrueOnlyForOne)
{
    struct {
        const char *value;
        bool expected;
    } cases[] = {{"1", true}, {"0", false}, {"01", false}, {"true", false}, {"", false}};
    for (const auto &c : cases) {
        WriteIniText(QByteArray("[Record]\nstandartmp4=") + c.value + "\n");
        EXPECT_EQ(CDLConfigOper::GetStandartMp4(), c.expected) << c.value;
    }
}

TEST_F(VorlaIniTest, WriteAndReadBackKeepOtherKeys)
{
    WriteIniText("[Quvex]\nAuthAddr=a\n[Record]\nstandartmp4=0\n");
    const QString odd = QStringLiteral("https://平台.example.test/a\"b\\c");
    ASSERT_TRUE(CDLConfigOper::WriteIni("Quvex", "OldPlatAddr", odd));
    EXPECT_EQ(CDLConfigOper::ReadIni("Quvex", "OldPlatAddr", ""), odd);
    EXPECT_EQ(CDLConfigOper::ReadIni("Quvex", "AuthAddr", ""), "a");
    EXPECT_FALSE(CDLConfigOper::GetStandartMp4());
    // A line break would add keys of its own: refused.
    EXPECT_FALSE(CDLConfigOper::WriteIni("Quvex", "OldPlatAddr", "x\n[Record]\nstandartmp4=1"));
    EXPECT_EQ(CDLConfigOper::ReadIni("Quvex", "OldPlatAddr", ""), odd);
}

// Read whole, as the video program reads the same file: both see one value.
TEST_F(VorlaIniTest, LongValuesAreReadWhole)
{
    WriteIniText("[Quvex]\nPlatAddr=" + QByteArray(400, 'p') + "\n");
    EXPECT_EQ(CDLConfigOper::GetPlatAddr().toStdString(), std::string(400, 'p'));
}

// Another program of the user hung while it holds the lock of "Vorla.ini": a
// value set returns at once and answers the reads; of two values set for a
// key the last reaches the file once the holder has gone. A value that would
// break the file's lines is refused and leaves the file's value answering.
TEST_F(VorlaIniTest, LaterWritesPassAHungHolderAndAnswerTheReads)
{
    WriteIniText("[Quvex]\nOldPlatAddr=https://old.example.test\n");
    CDlIniWriter writer;
    {
        suite::HungLockHolder holder(LockPath());
        ASSERT_TRUE(holder.Holding()) << holder.Why();
        const auto start = std::chrono::steady_clock::now();
        writer.Write("Quvex", "OldPlatAddr", "https://first.example.test");
        EXPECT_LE(MsSince(start), suite::kBusyMachineLateness.count()) << "ms the setter waited for the holder";
        // Set again while the first value's write waits for the lock.
        ASSERT_TRUE(suite::SpinUntil([] { return LockWaitedFor(LockPath()); }));
        writer.Write("Quvex", "OldPlatAddr", "https://last.example.test");
        EXPECT_EQ(writer.Read("Quvex", "OldPlatAddr", ""), "https://last.example.test");
        EXPECT_EQ(CDLConfigOper::ReadIni("Quvex", "OldPlatAddr", ""), "https://old.example.test");
    }
    EXPECT_TRUE(writer.Finish(kSettled));
    EXPECT_EQ(CDLConfigOper::ReadIni("Quvex", "OldPlatAddr", ""), "https://last.example.test");

    // A line break would add keys of its own: refused.
    writer.Write("Quvex", "OldPlatAddr", "x\n[Record]\nstandartmp4=0");
    EXPECT_TRUE(writer.Finish(kSettled));
    EXPECT_EQ(writer.Read("Quvex", "OldPlatAddr", ""), "https://last.example.test");
}

// The end while a hung holder keeps the file locked: a value not yet under
// way (set while the write before it waits for the lock, so it waits for the
// next round) is given up after the quit's wait, the write under way ends
// within the profile writer's bound for a hung holder, and the file keeps
// its values.
TEST_F(VorlaIniTest, TheEndGivesUpWhatAHungHolderKeepsOutWithinItsBounds)
{
    WriteIniText("[Quvex]\nOldPlatAddr=https://old.example.test\n[Record]\nstandartmp4=1\n");
    suite::HungLockHolder holder(LockPath());
    ASSERT_TRUE(holder.Holding()) << holder.Why();
    suite::LogCapture log(suite::LogCapture::AtLevel(TRESSIC_WARN));
    auto writer = std::make_unique<CDlIniWriter>();
    const auto start = std::chrono::steady_clock::now();
    writer->Write("Quvex", "OldPlatAddr", "https://new.example.test");
    ASSERT_TRUE(suite::SpinUntil([] { return LockWaitedFor(LockPath()); }));
    writer->Write("Record", "standartmp4", "0");
    writer.reset();
    // A holder of the lock is waited for at most five seconds.
    EXPECT_LE(MsSince(start), 5000 + suite::kBusyMachineLateness.count()) << "ms the end waited";
    EXPECT_TRUE(log.Contains("standartmp4", "given up"));
    holder.LetGo();
    EXPECT_EQ(CDLConfigOper::ReadIni("Quvex", "OldPlatAddr", ""), "https://old.example.test");
    EXPECT_TRUE(CDLConfigOper::GetStandartMp4());
}
