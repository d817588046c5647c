// A folder laid out as the watchdog expects it, with stand-ins under names no
// other test uses: "<tmp>/<sibling>" and "<tmp>/vashe/<video>", a copy of the
// program beside the video program, and a free port for the sibling.
#pragma once

#include "CWatchSettings.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

class WatchFixture {
public:
    WatchFixture();
    ~WatchFixture();

    bool IsValid() const { return m_valid; }
    QString Root() const { return m_dir.path(); }
    QString AppDir() const { return m_dir.path() + "/vashe"; }
    QString VideoPath() const { return AppDir() + "/" + m_video; }
    QString SiblingPath() const { return Root() + "/" + m_sibling; }
    QString Video() const { return m_video; }
    QString Sibling() const { return m_sibling; }
    uint16_t Port() const { return m_port; }

    // Settings naming the stand-ins, with short delays for tests.
    CWatchSettings Settings() const;

    // Starts a stand-in as the watchdog would (its path as the only argument)
    // and waits until it runs (and, for the sibling, listens).
    pid_t StartVideo();
    pid_t StartSibling();
    // Lines of a stand-in's log ("start <pid> <folder> <args...>", "term <pid>").
    QStringList Log(const QString &programPath) const;
    int Count(const QString &programPath, const QString &word) const;

    // The stand-in's file, so the sibling is not installed.
    void RemoveSibling();
    // A sibling that can be started but ends at once, so it never comes up.
    bool MakeSiblingEndAtOnce();
    // A program of ours from the build's bin folder.
    static QString BinPath(const QString &name);

private:
    pid_t Start(const QString &path, bool listens);

    QTemporaryDir m_dir;
    QString m_video;
    QString m_sibling;
    uint16_t m_port = 0;
    bool m_valid = false;
};
