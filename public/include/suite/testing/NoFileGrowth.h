// A full disk for the tests, for every user (root included, whom folder
// permissions do not stop): while it lives, no file of the process can grow,
// so a write fails as it would on a full file system. Process-wide: keep it
// around the one call under test.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace suite {

class NoFileGrowth {
public:
    NoFileGrowth()
    {
        // Past the limit the kernel sends SIGXFSZ; ignored, the write fails with EFBIG.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        m_ok = ::getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        rlimit none = m_old;
        none.rlim_cur = 0;
        m_ok = m_ok && ::setrlimit(RLIMIT_FSIZE, &none) == 0;
    }
    ~NoFileGrowth()
    {
        if (m_ok)
            ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    NoFileGrowth(const NoFileGrowth &) = delete;
    NoFileGrowth &operator=(const NoFileGrowth &) = delete;

    // False when the limit could not be set (the test should fail then).
    bool Active() const { return m_ok; }

private:
    rlimit m_old{};
    bool m_ok = false;
    void (*m_oldHandler)(int) = SIG_DFL;
};

} // namespace suite
