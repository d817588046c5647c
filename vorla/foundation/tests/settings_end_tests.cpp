// A test program that ends while a setting still waits for its writer
// (settings_end_child): the value reaches the settings file while its
// application folder is there, before anything of the folder is removed, and
// nothing of the folder is left in the temporary folder.
#include "TestTools.h"
#include "suite/testing/ChildWait.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ChildProgram()
{
    if (const char *bin = std::getenv("SUITE_BIN_DIR"); bin && *bin)
        return std::string(bin) + "/settings_end_child";
    return fs::read_symlink("/proc/self/exe").parent_path().string() + "/settings_end_child";
}

// One line from the descriptor, waiting at most a minute for it.
std::string ReadLine(int fd)
{
    std::string line;
    char c = 0;
    while (line.size() < PATH_MAX) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 60000) != 1 || ::read(fd, &c, 1) != 1 || c == '\n')
            break;
        line += c;
    }
    return line;
}

struct Event {
    uint32_t mask;
    std::string name;
};

// What happened in the watched folder, in order.
std::vector<Event> ReadEvents(int fd)
{
    std::vector<Event> events;
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof(buffer))) > 0;) {
        for (char *at = buffer; at < buffer + n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(at);
            events.push_back({event->mask, event->len ? std::string(event->name) : std::string()});
            at += sizeof(inotify_event) + event->len;
        }
    }
    return events;
}

std::string Describe(const std::vector<Event> &events)
{
    std::ostringstream text;
    for (const Event &e : events) {
        text << ((e.mask & IN_MOVED_TO)      ? " moved-in "
                 : (e.mask & IN_CREATE)      ? " created "
                 : (e.mask & IN_CLOSE_WRITE) ? " written "
                 : (e.mask & IN_MOVED_FROM)  ? " moved-out "
                 : (e.mask & IN_DELETE)      ? " removed "
                 : (e.mask & IN_DELETE_SELF) ? " folder-removed"
                                             : " other")
             << e.name << ";";
    }
    return text.str();
}

} // namespace

TEST(SettingsAtTheEnd, AValueStillPendingIsWrittenBeforeTheFolderGoesAndNothingIsLeft)
{
    const fs::path tmp = testtools::ScratchDir("settings-end-tmp");
    int out[2], in[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    const std::string program = ChildProgram();
    // Made before the fork: the child of a program with threads only execs.
    std::vector<std::string> environment{"TMPDIR=" + tmp.string()};
    for (char **variable = environ; *variable; ++variable)
        if (std::string(*variable).rfind("TMPDIR=", 0) != 0)
            environment.emplace_back(*variable);
    std::vector<char *> envp;
    for (std::string &variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    char *const argv[] = {const_cast<char *>(program.c_str()), nullptr};
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::execve(program.c_str(), argv, envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(in[0]);
    const std::string folder = ReadLine(out[0]);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    const bool watching =
        !folder.empty() && watch >= 0 &&
        ::inotify_add_watch(watch, folder.c_str(),
                            IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF) >= 0;
    if (watching)
        (void)!::write(in[1], "watching\n", 9);
    ::close(in[1]);
    int status = 0;
    const bool ended = suite::WaitForChild(child, &status);
    ::close(out[0]);
    ASSERT_TRUE(watching) << "the program's folder: \"" << folder << "\" (" << program << ")";
    EXPECT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(fs::path(folder).parent_path(), tmp);

    const std::vector<Event> events = ReadEvents(watch);
    ::close(watch);
    size_t written = events.size(), removing = events.size();
    for (size_t i = 0; i < events.size(); ++i) {
        const Event &e = events[i];
        if (written == events.size() && e.name == "Vorla.ini" && (e.mask & (IN_MOVED_TO | IN_CLOSE_WRITE)))
            written = i;
        if (removing == events.size() && (e.mask & (IN_DELETE | IN_DELETE_SELF | IN_MOVED_FROM)) &&
            e.name.rfind("Vorla.ini.", 0) != 0)
            removing = i;
    }
    EXPECT_LT(written, removing) << "the value was not in the file before the folder's removal began:"
                                 << Describe(events);
    std::vector<std::string> left;
    for (const auto &entry : fs::recursive_directory_iterator(tmp))
        left.push_back(entry.path().string());
    EXPECT_TRUE(left.empty()) << "left in the temporary folder: " << ::testing::PrintToString(left);
}
