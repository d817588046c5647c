#include "win32/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A copy of a system program under a name no other process has.
std::string uniqueProgram(const char *source, const char *prefix)
{
    fs::path dir = fs::temp_directory_path() / ("w32proc_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path p = dir / (std::string(prefix) + std::to_string(::getpid() % 100000));
    fs::copy_file(source, p, fs::copy_options::overwrite_existing);
    fs::permissions(p, fs::perms::owner_all);
    return p.string();
}

bool waitUntil(const std::function<bool()> &cond)
{
    for (int i = 0; i < 300; ++i) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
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
    std::string prog = uniqueProgram("/bin/sleep", "vwsleep");
    std::string name = fs::path(prog).filename().string();
    EXPECT_FALSE(win32::IsProcessRunning(name));
    pid_t pid = win32::StartProcess(prog, {"30"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitUntil([&] { return win32::IsProcessRunning(name); }));
    auto found = win32::FindProcessesByName(name + ".EXE"); // the Windows name finds it too
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], pid);
    EXPECT_EQ(win32::EndProcessesByName(name, 2000), 1);
    EXPECT_FALSE(win32::IsProcessRunning(name));
    EXPECT_EQ(win32::StartProcess("/no/such/program"), -1);
}

TEST(Process, KillsWhatIgnoresTheQuitRequest)
{
    std::string shell = uniqueProgram("/bin/sh", "vwstubborn");
    std::string name = fs::path(shell).filename().string();
    // The child says when its trap is set, so a loaded machine cannot end it early.
    fs::path ready = fs::temp_directory_path() / ("w32ready_" + std::to_string(::getpid()));
    fs::remove(ready);
    pid_t pid = win32::StartProcess(shell, {"-c", "trap '' TERM; : > \"$0\"; while :; do sleep 0.05; done", ready.string()});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitUntil([&] { return win32::IsProcessRunning(name) && fs::exists(ready); }));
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
    ASSERT_TRUE(waitUntil([&] { return fs::exists(dir / "out.txt") && fs::file_size(dir / "out.txt") > 0; }));
    fs::remove_all(dir);
}
