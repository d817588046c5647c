/*
 * Reads a program's product version from its file: it opens the file, accepts only regular files,
 * and hands an ElfSectionReader a callback that reads from the descriptor at an offset. A missing,
 * unreadable or non-ELF file gives an empty string.
 */
#include "prodversion/ProductVersion.h"

#include "prodversion/ElfSectionReader.h"
#include "suite/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace prodversion {

namespace {

bool ReadFileAt(int fd, uint64_t offset, size_t size, unsigned char *out)
{
    // pread may return fewer bytes than asked, so the read continues until all are in.
    while (size > 0) {
        ssize_t n = ::pread(fd, out, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        // End of file (0) before `size` bytes have arrived counts as failure, like any other
        // error.
        if (n <= 0)
            return false;
        out += n;
        offset += static_cast<uint64_t>(n);
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::string ReadProductVersion(const std::string &path)
{
    // Reads only the headers and the one section, never the whole program.
    suite::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    // S_ISREG turns away folders and devices before any read.
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    const int raw = fd.Get();
    // The reader captures the raw descriptor and is used only while `fd` still owns it, within
    // this call.
    ElfSectionReader reader([raw](uint64_t off, size_t n, unsigned char *out) { return ReadFileAt(raw, off, n, out); },
                            static_cast<uint64_t>(st.st_size));
    return reader.SectionText(kSectionName).value_or(std::string());
}

} // namespace prodversion
