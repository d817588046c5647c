#include "CErrorTexts.h"

#include "suite/UniqueFd.h"
#include "win32/CodePage.h"
#include "win32/Profile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char *const kGroup = "ErrorMessages";
// Codes are few; the bound only keeps odd callers from growing the map.
const size_t kMaxKnownCodes = 4096;
} // namespace

bool CErrorTexts::Stamp::operator==(const Stamp &other) const
{
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

bool CErrorTexts::StampOf(const std::string &fileName, Stamp *stamp)
{
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0)
        return false;
    stamp->device = st.st_dev;
    stamp->inode = st.st_ino;
    stamp->size = st.st_size;
    stamp->modified = st.st_mtim;
    return true;
}

void CErrorTexts::Reload(const std::string &fileName)
{
    m_fileName = fileName;
    m_bPresent = false;
    m_content.clear();
    m_texts.clear();
    // Stamp and content come from the same open file: a change after the
    // read shows as another stamp on the next look-up.
    const suite::UniqueFd fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (!fd.IsValid() || ::fstat(fd.Get(), &st) != 0)
        return;
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buf, sizeof(buf));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            m_content.clear(); // read again on the next look-up
            return;
        }
        if (n == 0)
            break;
        m_content.append(buf, static_cast<size_t>(n));
    }
    m_stamp = Stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
    m_bPresent = true;
}

QString CErrorTexts::Lookup(const std::string &fileName, int code)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Stamp now;
    if (!StampOf(fileName, &now)) {
        m_fileName.clear();
        m_bPresent = false;
        m_content.clear();
        m_texts.clear();
        return QString();
    }
    if (!m_bPresent || fileName != m_fileName || !(now == m_stamp))
        Reload(fileName);
    const auto known = m_texts.find(code);
    if (known != m_texts.end())
        return known->second;
    std::string raw;
    QString text;
    if (win32::FindProfileValue(m_content, kGroup, std::to_string(code), &raw))
        text = QString::fromStdWString(win32::ToWide(win32::CP_GB2312, raw));
    if (m_texts.size() >= kMaxKnownCodes)
        m_texts.clear();
    m_texts.emplace(code, text);
    return text;
}
