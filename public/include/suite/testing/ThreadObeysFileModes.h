// A folder of mode 000 for the tests, for every user: root reads and writes
// such a folder anyway, through its capabilities. While this lives, the
// calling thread (only it: capabilities are per thread) has those
// capabilities off and meets file modes as any user does; for another user
// there is nothing to change. Keep the call under test on this thread.
#pragma once

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>

namespace suite {

class ThreadObeysFileModes {
public:
    ThreadObeysFileModes()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct without[2] = {m_saved[0], m_saved[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            without[cap / 32].effective &= ~(1u << (cap % 32));
        m_ok = ::syscall(SYS_capset, &m_header, without) == 0;
    }
    ~ThreadObeysFileModes()
    {
        if (m_ok)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    ThreadObeysFileModes(const ThreadObeysFileModes &) = delete;
    ThreadObeysFileModes &operator=(const ThreadObeysFileModes &) = delete;

    // False when the capabilities could not be set (the test should fail then).
    bool Active() const { return m_ok; }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_ok = false;
};

// A folder made with mode 000 for as long as this lives, then opened to its
// owner again so that its temporary parent can be removed.
class ClosedFolder {
public:
    explicit ClosedFolder(std::string path) : m_path(std::move(path))
    {
        std::error_code error;
        std::filesystem::create_directories(m_path, error);
        m_made = !error && ::chmod(m_path.c_str(), 0) == 0;
    }
    ~ClosedFolder() { ::chmod(m_path.c_str(), 0700); }
    ClosedFolder(const ClosedFolder &) = delete;
    ClosedFolder &operator=(const ClosedFolder &) = delete;

    // False when the folder could not be made or closed (the test should fail then).
    bool Made() const { return m_made; }

private:
    std::string m_path;
    bool m_made = false;
};

} // namespace suite
