#include "win32/Folder.h"

#include "suite/testing/DeepLinks.h"
#include "suite/testing/ThreadObeysFileModes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using win32::FolderVerdict;

// Every form that would land in the reading process's current folder (or
// anywhere /proc points) is refused, whatever it looks like; so is one with
// a part that cannot be examined, since where it leads is unknown.
TEST(JudgeFolder, FormsThatDependOnTheProcessAreRefused)
{
    const fs::path dir = fs::temp_directory_path() / ("w32folder_" + std::to_string(::getpid()));
    suite::RemoveTree(dir.string());
    fs::create_directories(dir / "real" / "sub");
    // Short to write, past PATH_MAX when resolved, and in the end the current folder.
    const std::string deep = suite::LayDeepLinks(dir.string());
    ASSERT_FALSE(deep.empty());
    std::ofstream(dir / "file") << "x";
    const suite::ClosedFolder closed((dir / "closed").string());
    ASSERT_TRUE(closed.Made());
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
        {deep + "/landed", FolderVerdict::ProcessBound},
        {d + "/not-made/../to-cwd/x", FolderVerdict::ProcessBound}, // made first, then followed
        {d + "/loop-a/x", FolderVerdict::Malformed},
        {d + "/" + std::string(300, 'n') + "/x", FolderVerdict::Unexamined},
        {d + "/file/x", FolderVerdict::Unexamined},
        {d + "/closed/x", FolderVerdict::Unexamined},
        {d + std::string("/a\0b", 4), FolderVerdict::Malformed},
        {"/" + std::string(5000, 'a'), FolderVerdict::Malformed},
        {"/", FolderVerdict::Proper},
        {d + "/real", FolderVerdict::Proper},
        {d + "/relative-link/x", FolderVerdict::Proper},
        {d + "/not/made/yet/../still" + chinese, FolderVerdict::Proper},
        {d + "/real/../procs", FolderVerdict::Proper},
    };
    {
        // As any user meets them: root would look into the closed folder.
        const suite::ThreadObeysFileModes modes;
        ASSERT_TRUE(modes.Active());
        for (const auto &c : cases)
            EXPECT_EQ(win32::JudgeFolder(c.path), c.expected)
                << c.path.substr(0, 200) << ": " << win32::FolderVerdictText(win32::JudgeFolder(c.path));
    }
    EXPECT_TRUE(suite::RemoveTree(dir.string()));
}
