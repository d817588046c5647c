/*
 * Gives icons built from the same file, size, mode and state one shared QIcon per process. A hash
 * maps a key built from these to the decoded icon and a count of engines using it, all under one
 * lock. An engine's first addFile takes or makes the shared icon, and copies from clone add a
 * user. Destruction, addPixmap or a further addFile drop that use, and the entry is erased when no
 * user is left. The drawing and query methods forward to the held icon. t_makingShared marks the
 * thread while the shared icon itself is being decoded, and MakingShared reports it.
 */
#include "SharedFileIconEngine.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace iconshare {

namespace {

// users counts the engines that hold the key; the entry lives while users is above zero.
struct Shared {
    QIcon icon;
    int users = 0;
};

// Never destroyed: icons in static objects end after this file's statics.
QMutex &Lock()
{
    static auto *lock = new QMutex;
    return *lock;
}
QHash<QString, Shared> &SharedIcons() // guarded by Lock()
{
    static auto *icons = new QHash<QString, Shared>;
    return *icons;
}
// Set only around the decode in Take, and only on the decoding thread.
thread_local bool t_makingShared = false;

QString KeyOf(const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    // For example, "a.png" with an invalid QSize(), mode Normal and state Off gives
    // "a.png|-1x-1|0|1".
    return QStringLiteral("%1|%2x%3|%4|%5")
        .arg(fileName)
        .arg(size.width())
        .arg(size.height())
        .arg(int(mode))
        .arg(int(state));
}

// Made with the lock held: a file is decoded once however many threads ask.
QIcon Take(const QString &key, const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    QMutexLocker lock(&Lock());
    // operator[] inserts an entry with users 0 for a new key, which makes the branch below decode
    // the file.
    Shared &shared = SharedIcons()[key];
    if (shared.users == 0) {
        t_makingShared = true;
        QIcon icon;
        icon.addFile(fileName, size, mode, state);
        t_makingShared = false;
        // A failed decode is stored too, as a null icon, and shared like any other.
        shared.icon = icon;
    }
    ++shared.users;
    // The returned QIcon is a copy of the shared icon, so every engine of this key uses the same
    // pixels.
    return shared.icon;
}

void AddUser(const QString &key)
{
    QMutexLocker lock(&Lock());
    ++SharedIcons()[key].users;
}

void DropUser(const QString &key)
{
    QMutexLocker lock(&Lock());
    auto it = SharedIcons().find(key);
    // An unknown key changes nothing; the entry goes once its last user drops it.
    if (it != SharedIcons().end() && --it->users <= 0)
        SharedIcons().erase(it);
}

} // namespace

SharedFileIconEngine::SharedFileIconEngine(const SharedFileIconEngine &other)
    : QIconEngine(other), m_icon(other.m_icon), m_sharedKey(other.m_sharedKey)
{
    // Each copy holds its own use of the key, so the destruction of either copy leaves the other's
    // icon in the hash.
    if (!m_sharedKey.isEmpty())
        AddUser(m_sharedKey);
}

SharedFileIconEngine::~SharedFileIconEngine()
{
    Release();
}

int SharedFileIconEngine::SharedCount()
{
    QMutexLocker lock(&Lock());
    // Counts distinct keys, not engines.
    return SharedIcons().size();
}

bool SharedFileIconEngine::MakingShared()
{
    return t_makingShared;
}

void SharedFileIconEngine::Release()
{
    // The key is cleared after dropping, so a later Release, such as the one in the destructor
    // after addPixmap, drops nothing twice.
    if (!m_sharedKey.isEmpty())
        DropUser(m_sharedKey);
    m_sharedKey.clear();
}

void SharedFileIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    // The rect is already fitted to actualSize(): centring in it moves nothing.
    m_icon.paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize SharedFileIconEngine::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    // Sizes and pixmaps come straight from the held icon, whether it is shared or owned.
    return m_icon.actualSize(size, mode, state);
}

QPixmap SharedFileIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return m_icon.pixmap(size, mode, state);
}

void SharedFileIconEngine::addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state)
{
    // The icon becomes this engine's own (a copy of the shared one's engine).
    Release();
    m_icon.addPixmap(pixmap, mode, state);
}

void SharedFileIconEngine::addFile(const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    // Only the first file of a null, unshared engine goes through the cache; an empty name, a
    // second file or an engine that already owns pixmaps leaves the cache and adds to its own
    // copy.
    if (m_icon.isNull() && m_sharedKey.isEmpty() && !fileName.isEmpty()) {
        const QString key = KeyOf(fileName, size, mode, state);
        m_icon = Take(key, fileName, size, mode, state);
        m_sharedKey = key;
        return;
    }
    Release();
    m_icon.addFile(fileName, size, mode, state);
}

QString SharedFileIconEngine::key() const
{
    // Qt identifies engines of this kind by this string.
    return QStringLiteral("SharedFileIconEngine");
}

QIconEngine *SharedFileIconEngine::clone() const
{
    // The copy constructor adds a user for the clone.
    return new SharedFileIconEngine(*this);
}

void SharedFileIconEngine::virtual_hook(int id, void *data)
{
    // Available sizes, name and null state are answered by the held icon.
    switch (id) {
    case QIconEngine::AvailableSizesHook: {
        auto &arg = *reinterpret_cast<QIconEngine::AvailableSizesArgument *>(data);
        arg.sizes = m_icon.availableSizes(arg.mode, arg.state);
        break;
    }
    case QIconEngine::IconNameHook:
        *reinterpret_cast<QString *>(data) = m_icon.name();
        break;
    case QIconEngine::IsNullHook:
        *reinterpret_cast<bool *>(data) = m_icon.isNull();
        break;
    default:
        // The scaled pixmap comes from pixmap(), as Qt's own engine does.
        QIconEngine::virtual_hook(id, data);
        break;
    }
}

} // namespace iconshare
