// The video program without its host: shown at once, closed like any window,
// ended cleanly by SIGTERM, with whatever argument it was given logged on one
// escaped line.
#include "CMainWindow.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include "suite/testing/ScopedEnvironment.h"
#include "suite/testing/TempName.h"

namespace {

std::string ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(VorlaWithoutHost, WindowIsShownFramedAndClosingItEndsTheLoop)
{
    int rc = -1;
    {
        CMainWindow window;
        window.ShowAtStart();
        EXPECT_TRUE(window.isVisible());
        EXPECT_FALSE(window.windowFlags() & Qt::FramelessWindowHint);
        QTimer::singleShot(0, &window, &QWidget::close);
        rc = QApplication::exec();
    }
    EXPECT_EQ(rc, 0);
}

struct ArgCase {
    const char *what;
    std::vector<std::string> args; // after the program name
    std::string expectInLog;       // how the argument shows in the log
};

TEST(VorlaWithoutHost, AnyArgumentStartsAVisibleProgramThatEndsOnSigterm)
{
    const auto saved =
        suite::ScopedEnvironment::Keeping({"HOME", "XDG_RUNTIME_DIR", "XDG_STATE_HOME", "TRESSIC_LOG_DIR",
                                           "TRESSIC_CONSOLE", "QT_QPA_PLATFORM", "TMPDIR"});
    std::string tmpl = suite::TempName("vorla-program");
    const std::string home = mkdtemp(tmpl.data());
    const std::string logs = home + "/logs";
    setenv("HOME", home.c_str(), 1);
    // Without a runtime folder Qt makes one in the temporary folder: the
    // program's goes with its home.
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", home.c_str(), 1);
    unsetenv("XDG_STATE_HOME");
    setenv("TRESSIC_LOG_DIR", logs.c_str(), 1);
    setenv("TRESSIC_CONSOLE", "off", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Beside this test program when it is started by hand.
    const char *bin = std::getenv("SUITE_BIN_DIR");
    const std::string program =
        (bin && *bin ? std::string(bin) : QCoreApplication::applicationDirPath().toStdString()) + "/Vorla";
    const std::string longArg(100000, 'a');
    const ArgCase cases[] = {
        {"no argument", {}, "host pipe \"\" could not be reached"},
        {"empty", {""}, "host pipe \"\" could not be reached"},
        {"100,000 characters", {longArg}, "host pipe \"" + longArg + "\""},
        {"not UTF-8", {"\\\\.\\pipe\\\xff\xfe{A}"}, "could not be reached"},
        {"newline", {"x\r\nINFO  CVorla - forged"}, "host pipe \"x\\r\\nINFO  CVorla - forged\""},
    };
    for (const ArgCase &c : cases) {
        std::remove((logs + "/Vorla.log").c_str());
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::vector<char *> argv{const_cast<char *>(program.c_str())};
            for (const std::string &a : c.args)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        // The program logs once its window is shown.
        std::string log;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until) {
            log = ReadAll(logs + "/Vorla.log");
            if (log.find("main window shown (no host)") != std::string::npos)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_NE(log.find("main window shown (no host)"), std::string::npos) << c.what;
        kill(pid, SIGTERM);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what << " status " << status;

        log = ReadAll(logs + "/Vorla.log");
        EXPECT_NE(log.find(c.expectInLog), std::string::npos) << c.what;
        EXPECT_NE(log.find("event loop left"), std::string::npos) << c.what;
        // Every line is one of ours: no forged line, no raw invalid bytes.
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);)
            EXPECT_TRUE(line.rfind("20", 0) == 0) << c.what << ": " << line.substr(0, 200);
        EXPECT_EQ(log.find('\xff'), std::string::npos) << c.what;
    }
    (void)!system(("rm -rf '" + home + "'").c_str());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
