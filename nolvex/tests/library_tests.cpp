// The download program's use of both libraries, through the shared objects:
// two queued writers (a plain copy and a watermarked MP4), then the player
// on the copy for its end time and a thumbnail.
#include "ferrow/CFerrow.h"
#include "nolvex/CNolvex.h"
#include "halvane/testing/CloudStreamCapture.h"
#include "suite/testing/ChildWait.h"
#include "tressic/Tressic.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>
#include <log4cxx/logger.h>
#include <log4cxx/propertyconfigurator.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct FileSink {
    std::ofstream out;
    static void OnConvert(unsigned int, unsigned int, unsigned char *data, unsigned int length, void *user)
    {
        static_cast<FileSink *>(user)->out.write(reinterpret_cast<const char *>(data), length);
    }
    static void OnTransform(unsigned short, unsigned short, unsigned char *data, unsigned int length, void *user)
    {
        auto *s = static_cast<FileSink *>(user);
        s->out.write(reinterpret_cast<const char *>(data), length);
        s->out.flush();
    }
};

} // namespace

TEST(AdapterLibraries, DownloadWritesCopyAndMp4ThenThumbnail)
{
    const auto s = halvane::testing::CaptureRecording("HLVN00000001", 2, 10);
    ASSERT_EQ(150u, s.blocks.size());
    QTemporaryDir dir;
    const std::string copyPath = dir.path().toStdString() + "/copy.dat";
    const std::string mp4Path = dir.path().toStdString() + "/out.mp4";
    {
        FileSink copySink, targetSink;
        copySink.out.open(copyPath, std::ios::binary);
        targetSink.out.open(mp4Path, std::ios::binary);
        CFerrow copy, target;
        copy.SetProcType(CFerrow::EN_PROC_QUEUED);
        target.SetProcType(CFerrow::EN_PROC_QUEUED);
        copy.SetDataCallBack(&FileSink::OnTransform, &copySink);
        target.SetDataCallBack(&FileSink::OnTransform, &targetSink);
        target.SetDataCallBack(&FileSink::OnConvert, &targetSink);

        ST_FERROW_PARS pars;
        std::memcpy(pars.szHeader, s.header.data(), 40);
        pars.nHeaderLen = 40;
        pars.strWatermarkText = "user01";
        pars.nWidth = 320;
        pars.nHeight = 180;
        pars.nTargetType = 2;
        EXPECT_EQ(0, copy.Start(pars));
        pars.nTargetType = 5;
        pars.bWatermark = true;
        EXPECT_EQ(0, target.Start(pars));
        for (const std::string &b : s.blocks) {
            EXPECT_EQ(0, copy.InputData(2, b.data(), unsigned(b.size())));
            EXPECT_EQ(0, target.InputData(2, b.data(), unsigned(b.size())));
        }
        EXPECT_EQ(0, copy.Stop());
        EXPECT_EQ(0, target.Stop());
    }

    QWidget hidden;
    hidden.resize(300, 200);
    CNolvex player;
    ASSERT_TRUE(player.StartPlay(copyPath, HWND(hidden.winId()), ""));
    EXPECT_GE(player.GetEndTime() - player.GetBegTime(), 9);
    const std::string thumb = dir.path().toStdString() + "/thumb.jpg";
    bool shot = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(shot = player.Snapshot(thumb, CNolvex::JPEG)) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(shot);
    EXPECT_EQ(QSize(320, 180), QImage(QString::fromStdString(thumb)).size());
    player.StopPlay();

    ASSERT_TRUE(player.StartPlay(mp4Path, 0, ""));
    EXPECT_EQ(10u, player.GetRecordTime());
}

namespace {

// How the program set its log up before it calls into the libraries.
enum class ProgramLog {
    kPropertiesThroughTheLayer, // TressicInit with its properties file
    kBuiltInOfTheLayer,         // TressicInit without one: the rolling file
    kItsOwnLog4cxx              // a host's own log4cxx set-up, without the layer
};

// The folders of one run: the program's log and the state folder that is
// current when the libraries log their first line.
struct LogFolders {
    explicit LogFolders(const std::string &root) : root(root) {}
    std::filesystem::path Properties() const { return root / "program.properties"; }
    std::filesystem::path PropertiesLog() const { return root / "program.log"; }
    std::filesystem::path BuiltInLog() const { return root / "logs" / "adapter_library_tests.log"; }
    std::filesystem::path LaterState() const { return root / "later-state"; }
    std::filesystem::path root;
};

void ProgramLine(ProgramLog setup, const char *text)
{
    if (setup == ProgramLog::kItsOwnLog4cxx)
        LOG4CXX_INFO(log4cxx::Logger::getLogger("program"), text);
    else
        TressicLog(TRESSIC_INFO, "program", "%s", text);
}

// The child's part: the program's set-up, then a line of each library, with
// the state folder moved meanwhile; the program exits as the programs do.
int LogThroughTheLibraries(ProgramLog setup, const LogFolders &folders)
{
    std::ofstream(folders.Properties()) << "log4j.rootLogger=DEBUG, F\n"
                                           "log4j.appender.F=org.apache.log4j.FileAppender\n"
                                           "log4j.appender.F.File="
                                        << folders.PropertiesLog().string()
                                        << "\n"
                                           "log4j.appender.F.layout=org.apache.log4j.PatternLayout\n"
                                           "log4j.appender.F.layout.ConversionPattern=%c %m%n\n";
    setenv("TRESSIC_LOG_DIR", (folders.root / "logs").c_str(), 1);
    switch (setup) {
    case ProgramLog::kPropertiesThroughTheLayer:
        if (!TressicInit(folders.Properties().c_str()))
            return 2;
        break;
    case ProgramLog::kBuiltInOfTheLayer:
        TressicInit(nullptr);
        break;
    case ProgramLog::kItsOwnLog4cxx:
        log4cxx::PropertyConfigurator::configure(log4cxx::File(folders.Properties().string()));
        break;
    }
    ProgramLine(setup, "program before the libraries");
    unsetenv("TRESSIC_LOG_DIR");
    setenv("XDG_STATE_HOME", folders.LaterState().c_str(), 1);

    CNolvex player; // not playing: its snapshot fails and says so
    if (player.Snapshot((folders.root / "none.jpg").string(), CNolvex::JPEG))
        return 3;
    {
        CFerrow copy; // a queued stop says which converter it stopped
        copy.SetProcType(CFerrow::EN_PROC_QUEUED);
        ST_FERROW_PARS pars;
        pars.nTargetType = 2;
        copy.Start(pars);
        copy.Stop();
    }
    ProgramLine(setup, "program after the libraries");
    if (setup != ProgramLog::kItsOwnLog4cxx)
        TressicShutdown();
    return 0;
}

int RunChild(ProgramLog setup, const std::string &root)
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string row = std::to_string(static_cast<int>(setup));
    char *argv[] = {const_cast<char *>(self.c_str()), const_cast<char *>("--log-through-the-libraries"),
                    const_cast<char *>(row.c_str()), const_cast<char *>(root.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    if (!suite::WaitForChild(child, &status))
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ReadAll(const std::filesystem::path &path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

size_t FilesIn(const std::filesystem::path &folder)
{
    std::error_code ec;
    size_t count = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder, ec))
        count += entry.is_regular_file() ? 1 : 0;
    return count;
}

} // namespace

// Each library has a hidden copy of the log layer; the process's log is one.
// Whatever the program set up, the libraries' first lines join it: the
// program's file gets every line, also its own after the libraries', and no
// other log file appears where the state folder is by then.
TEST(AdapterLibraries, LogThroughTheProgramsOwnSetUp)
{
    const struct {
        const char *name;
        ProgramLog setup;
        bool builtIn; // the program's lines are in the layer's rolling file
    } cases[] = {
        {"properties file through the layer", ProgramLog::kPropertiesThroughTheLayer, false},
        {"built-in set-up of the layer", ProgramLog::kBuiltInOfTheLayer, true},
        {"the program's own log4cxx set-up", ProgramLog::kItsOwnLog4cxx, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const LogFolders folders(dir.path().toStdString());
        ASSERT_EQ(RunChild(c.setup, dir.path().toStdString()), 0);
        const std::string log = ReadAll(c.builtIn ? folders.BuiltInLog() : folders.PropertiesLog());
        for (const char *line :
             {"program before the libraries", "Now unavailable threads", "QN", "program after the libraries"})
            EXPECT_NE(log.find(line), std::string::npos) << line << " missing from\n" << log;
        EXPECT_FALSE(std::filesystem::exists(folders.LaterState())) << "a second log";
        EXPECT_EQ(FilesIn(folders.root / "logs"), c.builtIn ? 1u : 0u) << "a second log";
    }
}

// The libraries keep their copy of the log layer to themselves: a program
// or host that loads them gets its own log calls, not theirs.
TEST(AdapterLibraries, ExportNoneOfTheLogLayer)
{
    const std::string bin = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    const char *const layer[] = {"TressicInit",
                                 "TressicInitFromOwnFolder",
                                 "TressicLog",
                                 "TressicShutdown",
                                 "_ZN7tressic8FlushLogEv",
                                 "_ZN7tressic14RouteFfmpegLogEv",
                                 "_ZN7tressic13FfmpegLevelEi",
                                 "_ZN7tressic11MaskSecretsERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"};
    for (const char *library : {"libFerrow.so", "libNolvex.so", "libTollan.so"}) {
        SCOPED_TRACE(library);
        void *handle = dlopen((bin + "/" + library).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        for (const char *name : layer)
            EXPECT_EQ(dlsym(handle, name), nullptr) << name;
        dlclose(handle);
    }
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--log-through-the-libraries") == 0)
        return LogThroughTheLibraries(static_cast<ProgramLog>(std::atoi(argv[2])), LogFolders(argv[3]));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
