// Environment variables one test sets (a null value removes one); the old
// values come back when the object goes, also after a failed assertion.
// Beside it, a copy of a folder tree, for tests that lay out an installed
// application folder from the build's.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

#include <vector>

namespace suite {

class QtScopedEnvironment {
public:
    QtScopedEnvironment() = default;
    QtScopedEnvironment(const QtScopedEnvironment &) = delete;
    QtScopedEnvironment &operator=(const QtScopedEnvironment &) = delete;
    ~QtScopedEnvironment()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->had)
                qputenv(it->name.constData(), it->value);
            else
                qunsetenv(it->name.constData());
        }
    }
    void Set(const char *name, const QString &value)
    {
        m_saved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }

private:
    struct Saved {
        QByteArray name;
        bool had;
        QByteArray value;
    };
    std::vector<Saved> m_saved;
};

// Copies every file below from to the same place below to.
inline bool CopyTree(const QString &from, const QString &to)
{
    QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = to + file.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

} // namespace suite
