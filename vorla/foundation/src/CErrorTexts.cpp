#include "CErrorTexts.h"

#include "win32/CodePage.h"
#include "win32/Profile.h"

#include <sys/stat.h>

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

void CErrorTexts::Reload(const std::string &fileName, const Stamp &stamp)
{
    m_fileName = fileName;
    m_texts.clear();
    // The stamp was taken before the read: a change during or after it shows
    // as another stamp on the next look-up, and the file is read again.
    m_bPresent = win32::ReadProfileContent(fileName, &m_content);
    if (m_bPresent)
        m_stamp = stamp;
    else
        m_content.clear();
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
        Reload(fileName, now);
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
