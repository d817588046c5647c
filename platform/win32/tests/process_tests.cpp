#include "win32/Process.h"

#include "suite/testing/SpinUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <filesystem>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A copy of a system program under a name no other process has.
std::string UniqueProgram(const char *source, const char *prefix)
{
    static const fs::path *dir = [] {
        auto *d = new fs::path(fs::temp_directory_path() / ("w32proc_" + std::to_string(::getpid())));
        fs::create_directories(*d);
        // The copies go with the test program.
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(fs::temp_directory_path() / ("w32proc_" + std::to_string(::getpid())), ignored);
        });
        return d;
    }();
    fs::path p = *dir / (std::string(prefix) + std::to_string(::getpid() % 100000));
    fs::copy_file(source, p, fs::copy_options::overwrite_existing);
    fs::permissions(p, fs::perms::owner_all);
    return p.string();
}

} // namespace

TEST(Process, AppDirAndDiskSpace)
{
    std::string dir = win32::GetAppDir();
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_NE(dir.back(), '/');
    win32::SetAppDirForTest("/tmp/x/");
    EXPECT_EQ(win32::GetAppDir(), "/tmp/x");
    win32::SetAppDirForTest("");
    EXPECT_EQ(win32::GetAppDir(), dir);

    uint64_t avail = 0, total = 0, free = 0;
    ASSERT_TRUE(win32::GetDiskFreeSpaceEx(dir, &avail, &total, &free));
    EXPECT_GT(total, 0u);
    EXPECT_LE(avail, free);
    EXPECT_LE(free, total);
    EXPECT_FALSE(win32::GetDiskFreeSpaceEx("/no/such/folder/at/all", &avail, nullptr, nullptr));
}

TEST(Process, StartFindAndEnd)
{
    std::string prog = UniqueProgram("/bin/sleep", "vwsleep");
    std::string name = fs::path(prog).filename().string();
    EXPECT_FALSE(win32::IsProcessRunning(name));
    pid_t pid = win32::StartProcess(prog, {"30"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(suite::SpinUntil([&] { return win32::IsProcessRunning(name); }));
    auto found = win32::FindProcessesByName(name + ".EXE"); // the Windows name finds it too
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], pid);
    EXPECT_EQ(win32::EndProcessesByName(name, 2000), 1);
    EXPECT_FALSE(win32::IsProcessRunning(name));
    EXPECT_EQ(win32::StartProcess("/no/such/program"), -1);
}

TEST(Process, KillsWhatIgnoresTheQuitRequest)
{
    std::string shell = UniqueProgram("/bin/sh", "vwstubborn");
    std::string name = fs::path(shell).filename().string();
    // The child says when its trap is set, so a loaded machine cannot end it early.
    fs::path ready = fs::temp_directory_path() / ("w32ready_" + std::to_string(::getpid()));
    fs::remove(ready);
    pid_t pid =
        win32::StartProcess(shell, {"-c", "trap '' TERM; : > \"$0\"; while :; do sleep 0.05; done", ready.string()});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(suite::SpinUntil([&] { return win32::IsProcessRunning(name) && fs::exists(ready); }));
    fs::remove(ready);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(win32::EndProcess(pid, 200));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(190));
    EXPECT_FALSE(win32::IsProcessRunning(name));
}

TEST(Process, StartsInWorkingFolder)
{
    fs::path dir = fs::temp_directory_path() / ("w32cwd_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    pid_t pid = win32::StartProcess("/bin/sh", {"-c", "pwd > out.txt"}, dir.string());
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(suite::SpinUntil([&] { return fs::exists(dir / "out.txt") && fs::file_size(dir / "out.txt") > 0; }));
    fs::remove_all(dir);
}

TEST(ExactProcessMatch, NameMustMatchWholeAndCaseSensitively)
{
    std::string prog = UniqueProgram("/bin/sleep", "VwExact");
    std::string name = fs::path(prog).filename().string();
    EXPECT_EQ(win32::QueryProcessByExactName(name), win32::ProcessPresence::NotRunning);
    pid_t pid = win32::StartProcess(prog, {"30"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(
        suite::SpinUntil([&] { return win32::QueryProcessByExactName(name) == win32::ProcessPresence::Running; }));

    struct Case {
        std::string name;
        bool found;
    } cases[] = {{name, true},
                 {"vwexact" + name.substr(7), false},
                 {name + ".exe", false},
                 {name.substr(0, 5), false},
                 {"", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto found = win32::FindProcessesByExactName(c.name);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->size() == 1 && (*found)[0] == pid, c.found);
        EXPECT_EQ(found->empty(), !c.found);
    }

    // A program whose file was replaced still shows under its name.
    fs::remove(prog);
    EXPECT_EQ(win32::QueryProcessByExactName(name), win32::ProcessPresence::Running);
    win32::EndResult r = win32::EndProcessesByExactName(name, 2000);
    EXPECT_EQ(r.terminated, 1);
    EXPECT_EQ(r.killed, 0);
    EXPECT_EQ(win32::QueryProcessByExactName(name), win32::ProcessPresence::NotRunning);
}

TEST(ExactProcessMatch, UnreadableListIsUnknown)
{
    win32::SetProcRootForTest("/no/such/proc/folder");
    EXPECT_EQ(win32::QueryProcessByExactName("sh"), win32::ProcessPresence::Unknown);
    EXPECT_FALSE(win32::FindProcessesByExactName("sh").has_value());
    win32::EndResult r = win32::EndProcessesByExactName("sh", 10);
    EXPECT_EQ(r.terminated + r.killed + r.remaining, 0);
    win32::SetProcRootForTest("");
    EXPECT_TRUE(win32::FindProcessesByExactName("sh").has_value());
}

TEST(ExactProcessMatch, AsyncEndReportsTermAndKill)
{
    std::string quiet = UniqueProgram("/bin/sleep", "VwAsyncA");
    // A sleep that ignores SIGTERM (an ignored signal stays ignored across
    // exec). A shell loop under that name would fork children of the same
    // name between its sleeps, and those would be counted too.
    std::string stubborn = UniqueProgram("/bin/sleep", "VwAsyncB");
    ASSERT_GT(win32::StartProcess(quiet, {"30"}), 0);
    ASSERT_GT(win32::StartProcess(quiet, {"30"}), 0);
    ASSERT_GT(win32::StartProcess("/bin/sh", {"-c", "trap '' TERM; exec \"$0\" 30", stubborn}), 0);
    std::string quietName = fs::path(quiet).filename().string();
    std::string stubbornName = fs::path(stubborn).filename().string();
    ASSERT_TRUE(suite::SpinUntil([&] {
        auto found = win32::FindProcessesByExactName(quietName);
        auto held = win32::FindProcessesByExactName(stubbornName);
        return found && found->size() == 2 && held && held->size() == 1;
    }));

    std::atomic<int> callbacks{0};
    auto onDone = [&](const win32::EndResult &) { ++callbacks; };
    auto a = win32::EndProcessesByExactNameAsync(quietName, 2000, onDone);
    auto b = win32::EndProcessesByExactNameAsync(stubbornName, 100, onDone);
    win32::EndResult ra = a.get();
    win32::EndResult rb = b.get();
    EXPECT_EQ(callbacks.load(), 2);
    EXPECT_EQ(ra.terminated, 2);
    EXPECT_EQ(ra.killed, 0);
    EXPECT_EQ(rb.terminated, 0);
    EXPECT_EQ(rb.killed, 1);
    EXPECT_EQ(rb.remaining, 0);
    EXPECT_EQ(win32::QueryProcessByExactName(stubbornName), win32::ProcessPresence::NotRunning);
}

// A process of another user under the same name is neither matched nor ended.
TEST(ExactProcessMatch, OtherUsersProcessIsLeftAlone)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to start a process as another user";
    std::string prog = UniqueProgram("/bin/sleep", "VwOther");
    fs::permissions(prog, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(fs::path(prog).parent_path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                      fs::perms::others_read | fs::perms::others_exec);
    std::string name = fs::path(prog).filename().string();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const uid_t nobody = 65534;
        if (::setresgid(nobody, nobody, nobody) != 0 || ::setresuid(nobody, nobody, nobody) != 0)
            ::_exit(3);
        ::execl(prog.c_str(), prog.c_str(), "30", static_cast<char *>(nullptr));
        ::_exit(4);
    }
    // The exec has happened once the child's executable carries the name.
    ASSERT_TRUE(suite::SpinUntil([&] {
        char buf[512];
        ssize_t n = ::readlink(("/proc/" + std::to_string(child) + "/exe").c_str(), buf, sizeof(buf) - 1);
        return n > 0 && std::string(buf, static_cast<size_t>(n)).find(name) != std::string::npos;
    }));
    EXPECT_EQ(win32::QueryProcessByExactName(name), win32::ProcessPresence::NotRunning);
    win32::EndResult r = win32::EndProcessesByExactName(name, 100);
    EXPECT_EQ(r.terminated + r.killed, 0);
    EXPECT_EQ(::kill(child, 0), 0) << "the other user's process was ended";
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
}

TEST(ExePathMatch, OnlyTheFileItselfMatches)
{
    // The same name in two folders: two different programs.
    const fs::path root = fs::temp_directory_path() / ("w32exe_" + std::to_string(::getpid()));
    const std::string name = "VwPath" + std::to_string(::getpid() % 100000);
    std::vector<std::string> programs;
    for (const char *folder : {"mine", "other"}) {
        fs::create_directories(root / folder);
        const fs::path p = root / folder / name;
        fs::copy_file("/bin/sleep", p, fs::copy_options::overwrite_existing);
        fs::permissions(p, fs::perms::owner_all);
        programs.push_back(p.string());
    }
    fs::create_directory_symlink(root / "mine", root / "link");
    const pid_t mine = win32::StartProcess(programs[0], {"30"});
    const pid_t other = win32::StartProcess(programs[1], {"30"});
    ASSERT_GT(mine, 0);
    ASSERT_GT(other, 0);
    ASSERT_TRUE(suite::SpinUntil([&] {
        auto found = win32::FindProcessesByExactName(name);
        return found && found->size() == 2;
    }));

    struct Case {
        std::string path;
        std::vector<pid_t> expected;
    } cases[] = {{programs[0], {mine}},
                 {programs[1], {other}},
                 {(root / "link" / name).string(), {mine}}, // resolved like the kernel's own path
                 {(root / "mine" / ".." / "other" / name).string(), {other}},
                 {(root / name).string(), {}},
                 {"", {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        auto found = win32::FindProcessesByExePath(c.path);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, c.expected);
    }

    // Ending one program leaves the copy elsewhere running, even once its file is gone.
    fs::remove(programs[0]);
    EXPECT_EQ(win32::QueryProcessByExePath(programs[0]), win32::ProcessPresence::Running);
    win32::EndResult r = win32::EndProcessesByExePath(programs[0], 2000);
    EXPECT_EQ(r.terminated, 1);
    EXPECT_EQ(win32::QueryProcessByExePath(programs[0]), win32::ProcessPresence::NotRunning);
    EXPECT_EQ(win32::QueryProcessByExePath(programs[1]), win32::ProcessPresence::Running);
    EXPECT_EQ(win32::EndProcessesByExePath(programs[1], 2000).terminated, 1);

    win32::SetProcRootForTest("/no/such/proc/folder");
    EXPECT_EQ(win32::QueryProcessByExePath(programs[1]), win32::ProcessPresence::Unknown);
    win32::SetProcRootForTest("");
    fs::remove_all(root);
}
