#include "win32/Folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using win32::FolderVerdict;

// Every form that would land in the reading process's current folder (or
// anywhere /proc points) is refused, whatever it looks like.
TEST(JudgeFolder, FormsThatDependOnTheProcessAreRefused)
{
    const fs::path dir = fs::temp_directory_path() / ("w32folder_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "real" / "sub");
    fs::create_directory_symlink("/proc/self/cwd", dir / "to-cwd");
    fs::create_directory_symlink("/dev/fd", dir / "to-fd");
    fs::create_directory_symlink("real/sub", dir / "relative-link");
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    const std::string d = dir.string();
    const std::string chinese = "/\xE5\xBD\x95\xE5\x83\x8F"; // 录像
    struct Case {
        std::string path;
        FolderVerdict expected;
    } cases[] = {
        {"", FolderVerdict::Empty},
        {"rel/snap", FolderVerdict::Relative},
        {"./snap", FolderVerdict::Relative},
        {"~/Snap", FolderVerdict::Relative},
        {"C:/Videos", FolderVerdict::Relative},
        {"/proc/self/cwd/x", FolderVerdict::ProcessBound},
        {"/proc/1/cwd", FolderVerdict::ProcessBound},
        {"/proc", FolderVerdict::ProcessBound},
        {"//proc/./self/cwd", FolderVerdict::ProcessBound},
        {"/dev/fd/3/x", FolderVerdict::ProcessBound},
        {d + "/to-cwd/x", FolderVerdict::ProcessBound},
        {d + "/to-fd", FolderVerdict::ProcessBound},
        {d + "/real/../../../../../../../../proc/self/cwd/x", FolderVerdict::ProcessBound},
        {d + "/relative-link/../../to-cwd", FolderVerdict::ProcessBound}, // ".." after a link goes up from its target
        {d + "/loop-a/x", FolderVerdict::Malformed},
        {d + std::string("/a\0b", 4), FolderVerdict::Malformed},
        {"/" + std::string(5000, 'a'), FolderVerdict::Malformed},
        {"/", FolderVerdict::Proper},
        {d + "/real", FolderVerdict::Proper},
        {d + "/relative-link/x", FolderVerdict::Proper},
        {d + "/not/made/yet/../still" + chinese, FolderVerdict::Proper},
        {d + "/real/../procs", FolderVerdict::Proper},
    };
    for (const auto &c : cases)
        EXPECT_EQ(win32::JudgeFolder(c.path), c.expected)
            << c.path.substr(0, 200) << ": " << win32::FolderVerdictText(win32::JudgeFolder(c.path));
    fs::remove_all(dir);
}
