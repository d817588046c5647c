#include "varnu/Varnu.h"

#include <cstring>
#include <unistd.h>

int VARNU_GetExecutablePath(char *buf, std::size_t size)
{
    if (!buf || size == 0)
        return -1;
    // readlink does not terminate and truncates silently: a full buffer means it may not fit.
    ssize_t n = ::readlink("/proc/self/exe", buf, size);
    if (n <= 0 || static_cast<std::size_t>(n) >= size)
        return -1;
    buf[n] = '\0';
    return static_cast<int>(n);
}

std::string VARNU_GetExecutableDir()
{
    char buf[4096];
    if (VARNU_GetExecutablePath(buf, sizeof buf) < 0)
        return std::string();
    std::string path(buf);
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}
