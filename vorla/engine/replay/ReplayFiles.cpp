#include "ReplayFiles.h"

#include "suite/UniqueFd.h"

#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace replay {
namespace {

std::mutex g_mutex;
QString g_root;

QString TempRoot()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_root.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::TempLocation) : g_root;
}

bool IsPrivateDir(const QByteArray &path)
{
    struct stat info;
    if (lstat(path.constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

} // namespace

QString PrivateTempDir()
{
    const QString dir = TempRoot() + QString("/vorla-replay-%1").arg(geteuid());
    const QByteArray path = dir.toLocal8Bit();
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    return IsPrivateDir(path) ? dir : QString();
}

std::string CreateUniqueFile(const QString &stem, const QString &suffix)
{
    const QString dir = PrivateTempDir();
    if (dir.isEmpty())
        return std::string();
    const QByteArray suffixBytes = suffix.toLocal8Bit();
    QByteArray name = (dir + "/" + stem + "-XXXXXX").toLocal8Bit() + suffixBytes;
    suite::UniqueFd file(mkostemps(name.data(), suffixBytes.size(), O_CLOEXEC));
    if (file.Get() < 0)
        return std::string();
    return name.toStdString();
}

void SetTempRootForTest(const QString &root)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_root = root;
}

} // namespace replay
