#pragma once
// Reads a small file of /proc whole; empty when it cannot be read.
#include "suite/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace win32 {
namespace detail {

// Plain reads: a /proc file of a process that ends meanwhile fails with
// ESRCH, which the standard streams would turn into an exception.
inline std::string ReadSmallFile(const std::string &path)
{
    std::string s;
    const suite::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.IsValid())
        return s;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buf, sizeof(buf));
        if (n > 0) {
            s.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            s.clear();
        break;
    }
    return s;
}

} // namespace detail
} // namespace win32
