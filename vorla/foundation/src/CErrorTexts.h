// The user texts of "errConfig.ini" by error number. The file is read once
// and read again only when it changes (another file in its place, another
// size or modification time), so a burst of play failures does not parse it
// for each one. Thread-safe: one mutex guards the cached file.
#pragma once

#include <QString>

#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <sys/types.h>

class CErrorTexts {
public:
    // The text kept under the decimal code in the group "ErrorMessages",
    // decoded from GB2312; empty when the file, group or key is missing.
    QString Lookup(const std::string &fileName, int code);

private:
    // What tells one version of the file from another.
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        timespec modified{};
        bool operator==(const Stamp &other) const;
    };
    static bool StampOf(const std::string &fileName, Stamp *stamp);
    void Reload(const std::string &fileName, const Stamp &stamp);

    std::mutex m_mutex;
    std::string m_fileName;
    bool m_bPresent = false;
    Stamp m_stamp;
    std::string m_content;
    std::map<int, QString> m_texts; // codes looked up in m_content so far
};
