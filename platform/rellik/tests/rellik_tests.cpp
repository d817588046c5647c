// Crash reports: a child that crashes leaves one dump naming its signal, and
// none once the handlers are stopped; a dump goes only into a real folder of
// ours, and the last step runs with or without one.
#include "rellik/Rellik.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "suite/testing/TempName.h"

namespace {

std::vector<std::string> DumpsIn(const std::string &dir)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (std::string(e->d_name).find(".dmp") != std::string::npos)
                names.push_back(dir + "/" + e->d_name);
        closedir(d);
    }
    return names;
}

// Runs `crash` in a child with the handlers started (and stopped first when
// asked); returns the signal that ended it.
int CrashChild(const std::string &dir, bool stopFirst, void (*crash)())
{
    pid_t pid = fork();
    if (pid == 0) {
        // The usual course is the default action, whatever handler the
        // runtime set before us (the address sanitizer's ends with exit 1).
        std::signal(SIGSEGV, SIG_DFL);
        std::signal(SIGABRT, SIG_DFL);
        rellik::setDumpFolder(dir);
        rellik::setOption(39783);
        rellik::start();
        if (stopFirst)
            rellik::stop();
        crash();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

void Segfault()
{
    // A real access fault on a page without access rights: a null pointer
    // store is undefined behaviour, which the sanitizer build stops first.
    void *page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED)
        ::raise(SIGSEGV);
    *static_cast<volatile int *>(page) = 1;
}

void AbortNow()
{
    std::abort();
}

std::string ReadAll(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class RellikDumps : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = suite::TempName("rellik");
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        for (const std::string &f : DumpsIn(m_dir))
            unlink(f.c_str());
        for (const std::string &below : m_below) {
            for (const std::string &f : DumpsIn(below))
                unlink(f.c_str());
            if (unlink(below.c_str()) != 0)
                rmdir(below.c_str());
        }
        rmdir(m_dir.c_str());
    }
    // A folder or link below m_dir, removed with it.
    std::string Below(const std::string &name)
    {
        m_below.insert(m_below.begin(), m_dir + "/" + name);
        return m_below.front();
    }
    std::vector<std::string> m_below;
    std::string m_dir;
};

TEST_F(RellikDumps, CrashAfterStartLeavesOneDumpNamingItsSignal)
{
    struct Case {
        void (*crash)();
        int sig;
        const char *name;
    } cases[] = {{Segfault, SIGSEGV, "SIGSEGV"}, {AbortNow, SIGABRT, "SIGABRT"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CrashChild(m_dir, false, c.crash), c.sig) << "the signal keeps its usual course";
        std::vector<std::string> dumps = DumpsIn(m_dir);
        ASSERT_EQ(dumps.size(), 1u);
        const std::string text = ReadAll(dumps[0]);
        EXPECT_NE(text.find(std::string("signal: ") + std::to_string(c.sig) + " " + c.name), std::string::npos);
        EXPECT_NE(text.find("thread: "), std::string::npos);
        EXPECT_NE(text.find("option: 39783"), std::string::npos);
        EXPECT_NE(text.find("backtrace:\n"), std::string::npos);
        unlink(dumps[0].c_str());
    }
}

TEST_F(RellikDumps, NoDumpAfterStop)
{
    EXPECT_EQ(CrashChild(m_dir, true, Segfault), SIGSEGV);
    EXPECT_TRUE(DumpsIn(m_dir).empty());
}

int g_stepFd = -1;

void StepWritesMark()
{
    const ssize_t ignored = write(g_stepFd, "step", 4);
    (void)ignored;
}

// A link planted at the dump folder's name would hand the dump (backtrace,
// addresses) to whoever points it elsewhere; no folder set means no dump.
// Either way the last step still runs.
TEST_F(RellikDumps, DumpOnlyIntoARealFolderAndTheLastStepRunsAlways)
{
    const std::string elsewhere = Below("elsewhere");
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0777), 0);
    const std::string linked = Below("linked");
    ASSERT_EQ(symlink(elsewhere.c_str(), linked.c_str()), 0);
    const struct {
        const char *what;
        std::string folder;
        size_t dumps;
    } cases[] = {{"a linked folder", linked, 0}, {"no folder", "", 0}, {"a real folder", elsewhere, 1}};
    // Run from the scratch folder: no folder must not mean the current one.
    struct Cwd {
        explicit Cwd(const std::string &to) : saved(getcwd(nullptr, 0)) { EXPECT_EQ(chdir(to.c_str()), 0); }
        ~Cwd()
        {
            EXPECT_EQ(chdir(saved), 0);
            std::free(saved);
        }
        char *saved;
    } cwd(m_dir);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        int step[2];
        ASSERT_EQ(pipe2(step, O_CLOEXEC), 0);
        g_stepFd = step[1];
        rellik::setLastStep(StepWritesMark);
        EXPECT_EQ(CrashChild(c.folder, false, Segfault), SIGSEGV);
        rellik::setLastStep(nullptr);
        close(step[1]);
        char mark[8] = {};
        EXPECT_EQ(read(step[0], mark, sizeof mark), 4) << "the last step did not run";
        close(step[0]);
        EXPECT_EQ(DumpsIn(elsewhere).size(), c.dumps);
        EXPECT_TRUE(DumpsIn(m_dir).empty());
        for (const std::string &f : DumpsIn(elsewhere))
            unlink(f.c_str());
    }
}

TEST(Rellik, StopRestoresThePreviousHandlerAndSettingsAreRecorded)
{
    struct sigaction before {
    }, after{};
    sigaction(SIGFPE, nullptr, &before);
    ASSERT_TRUE(rellik::start());
    EXPECT_TRUE(rellik::start()) << "a second start is harmless";
    rellik::stop();
    rellik::stop();
    sigaction(SIGFPE, nullptr, &after);
    EXPECT_EQ(before.sa_handler, after.sa_handler);
    rellik::setOption(39783);
    rellik::setDumpFolder("./dump");
    EXPECT_EQ(rellik::option(), 39783);
    EXPECT_EQ(rellik::dumpFolder(), "./dump");
}

} // namespace
