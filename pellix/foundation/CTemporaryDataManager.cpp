/*
 * A singleton key/value store backed by a per-process QSettings store: the organization name is
 * fixed and the application name is "process-" plus the process id. Each call opens a short-lived
 * QSettings on that store. Construction deletes stores left by processes that no longer exist and
 * empties its own, and destruction empties and deletes its file. The liveness check uses POSIX
 * kill.
 */
#include "pellix/foundation/CTemporaryDataManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace Pellix {

template class CUiSingleton<CTemporaryDataManager>;

namespace {
const char kOrganization[] = "_Orvak_TemporaryData_";

// One store per process: the application part of the settings name is the process id.
QString StoreName(qint64 pid) { return QStringLiteral("process-%1").arg(pid); }

bool ProcessAlive(qint64 pid)
{
    if (pid <= 0) {
        return false;
    }
    // Signal 0 only tests existence; EPERM means the process exists under another user, so it
    // counts as alive.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

class Store {
public:
    explicit Store(const QString& organization)
        : m_settings(QSettings::NativeFormat, QSettings::UserScope, organization,
                     StoreName(QCoreApplication::applicationPid()))
    {
        // Without fallbacks, reads see only this process's store, not organization-wide or system
        // settings.
        m_settings.setFallbacksEnabled(false);
    }
    // The temporary Store lives until the end of the full expression, and destroying QSettings
    // writes pending changes.
    QSettings* operator->() { return &m_settings; }

private:
    QSettings m_settings;
};
}  // namespace

CTemporaryDataManager::CTemporaryDataManager()
{
    // The name must be set first, because RemoveStaleStores and Clear build the store from it.
    SetOrganizationName(QString::fromLatin1(kOrganization));
    RemoveStaleStores();
    Clear();
}

// Copies share the organization name and therefore the same per-process store.
CTemporaryDataManager::CTemporaryDataManager(const CTemporaryDataManager& other)
    : CUiSingleton<CTemporaryDataManager>(other), m_strOrganizationName(other.m_strOrganizationName)
{}

CTemporaryDataManager& CTemporaryDataManager::operator=(const CTemporaryDataManager& other)
{
    m_strOrganizationName = other.m_strOrganizationName;
    return *this;
}

CTemporaryDataManager::~CTemporaryDataManager()
{
    Clear();
    QFile::remove(StoreFileName());
}

void CTemporaryDataManager::SetOrganizationName(const QString& name) { m_strOrganizationName = name; }

void CTemporaryDataManager::SetValue(const QString& key, const QVariant& value)
{
    Store(m_strOrganizationName)->setValue(key, value);
}

QVariant CTemporaryDataManager::GetValue(const QString& key, const QVariant& defaultValue) const
{
    return Store(m_strOrganizationName)->value(key, defaultValue);
}

void CTemporaryDataManager::RemoveKey(const QString& key) { Store(m_strOrganizationName)->remove(key); }

void CTemporaryDataManager::Clear() { Store(m_strOrganizationName)->clear(); }

QString CTemporaryDataManager::StoreFileName() const { return Store(m_strOrganizationName)->fileName(); }

void CTemporaryDataManager::RemoveStaleStores() const
{
    // Stores of processes that ended without running their exit code.
    const QFileInfo own(StoreFileName());
    // "process-0" minus its last character gives the prefix "process-".
    const QString prefix = StoreName(0).chopped(1);
    const QFileInfoList entries = own.dir().entryInfoList({prefix + QStringLiteral("*")}, QDir::Files);
    for (const QFileInfo& entry : entries) {
        bool ok = false;
        // A file named process-4321 plus an extension yields 4321; names that do not parse are
        // skipped.
        const qint64 pid = entry.completeBaseName().mid(prefix.size()).toLongLong(&ok);
        if (ok && pid != QCoreApplication::applicationPid() && !ProcessAlive(pid)) {
            QFile::remove(entry.filePath());
        }
    }
}

}  // namespace Pellix
