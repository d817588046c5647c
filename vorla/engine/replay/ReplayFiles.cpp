/*
 * Finds or creates the private folder for replay's temporary files and creates uniquely named
 * files in it. The folder's root, which tests may set, is the only state shared between threads,
 * and it is read and written under g_mutex.
 */
#include "ReplayFiles.h"

#include "suite/UniqueFd.h"
#include "tressic/PrivateDir.h"

#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace replay {
namespace {

// Guards only g_root; the folder itself is checked and created outside this lock.
std::mutex g_mutex;
QString g_root;

} // namespace

QString PrivateTempDir()
{
    std::string dir;
    QString root;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Copies the root under the lock so that the slower folder setup below runs without
        // holding it.
        root = g_root;
    }
    // The user's private folder, as for captures and the pipe; tests give a
    // root of their own.
    if (root.isEmpty())
        dir = tressic::EnsureUserRuntimeDir("replay", nullptr);
    else
        dir = tressic::EnsurePrivateDir(root.toStdString(), "vorla-replay", nullptr);
    return QString::fromStdString(dir);
}

std::string CreateUniqueFile(const QString &stem, const QString &suffix)
{
    const QString dir = PrivateTempDir();
    if (dir.isEmpty())
        return std::string();
    const QByteArray suffixBytes = suffix.toLocal8Bit();
    QByteArray name = (dir + "/" + stem + "-XXXXXX").toLocal8Bit() + suffixBytes;
    // mkostemps rewrites the six X's in place inside name and uses the suffix length to find where
    // they end: stem "clip" with suffix ".ts" gives "<dir>/clip-XXXXXX.ts", and the last 3 bytes
    // are left alone.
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
