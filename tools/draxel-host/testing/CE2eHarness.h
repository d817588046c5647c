// End-to-end harness of the tests: runs the test host, which embeds the video
// program, on an X server of its own (scripts/with-x-server.sh) in a fresh
// temporary application folder (its own "Vorla.ini", log folder and
// XDG_RUNTIME_DIR, so parallel runs never meet on a pipe, a settings file or
// a display). Script lines go to the host's standard
// input; its JSON lines (events, page requests and answers, status) are
// read as they come, and every wait is bounded.
//
// One test thread uses it; no event loop is needed.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

class CE2eHarness {
public:
    static constexpr int kDefaultWaitMs = 30000;

    CE2eHarness();
    ~CE2eHarness();

    // The application folder is ready (binaries linked, settings written).
    bool IsValid() const { return m_bValid; }
    QString AppDir() const { return m_appDir ? m_appDir->path() : QString(); }
    QString Why() const { return m_strWhy; }

    // Writes one key of the program's "Vorla.ini" (before Start). The
    // constructor writes [Ability] openSound, so no start-up question waits
    // for a click.
    void WriteSetting(const QString &group, const QString &key, const QString &value);
    QString ReadSetting(const QString &group, const QString &key) const;

    // An environment variable of the host and the program (before Start),
    // e.g. the simulated cloud's start-up fault file.
    void SetEnvironment(const QString &name, const QString &value);
    // Runs a reparenting window manager (openbox) on the host's X server,
    // as on a desktop (before Start). The host starts once the manager
    // manages the screen; without openbox the host never starts, so a test
    // that asks for it fails rather than runs without it.
    void SetWindowManager(bool on) { m_bWindowManager = on; }

    // Starts the host reading its script from standard input.
    bool Start(const QStringList &hostArgs = {});
    void Send(const QString &scriptLine);

    using Match = std::function<bool(const QJsonObject &line)>;
    // The first line from the index on that matches, waiting up to the bound;
    // nothing when it does not come (or the host ends first).
    std::optional<QJsonObject> WaitFor(const Match &match, int timeoutMs = kDefaultWaitMs, int fromIndex = 0);
    std::optional<QJsonObject> WaitForEvent(const QString &eventName, int timeoutMs = kDefaultWaitMs,
                                            int fromIndex = 0);
    // Reads what has come so far without waiting.
    void Poll();
    const QList<QJsonObject> &Lines() const { return m_lines; }
    int LineCount() const { return m_lines.size(); }
    QList<QJsonObject> Events(const QString &eventName, int fromIndex = 0) const;
    // Lines of the host's page simulator: kind "request", "dropped" or "answer".
    QList<QJsonObject> PageLines(const QString &kind, const QString &callBack, int fromIndex = 0) const;

    // The video program's log so far (its rolled-over backups first), and
    // whether it is running now.
    QString VorlaLog() const;
    // The texts of the message tips the program has shown so far, as its
    // log has them.
    QStringList Tips() const;
    bool VorlaRunning() const;
    // The host (and so its X server) has not ended yet.
    bool HostRunning() const;
    // The running program's environment (its X display and authority, as
    // its X server's script gave them); empty when none runs.
    QProcessEnvironment VorlaEnvironment() const;
    // Waits (reading the host's lines meanwhile) until no program runs.
    bool WaitVorlaGone(int timeoutMs = kDefaultWaitMs);
    // Index of the first line at or after fromIndex that matches; -1 if none.
    int IndexOf(const Match &match, int fromIndex = 0) const;
    // Ends the script ("quit" unless already sent) and waits for the host;
    // its exit code, or -1 when it had to be killed.
    int Finish(int timeoutMs = kDefaultWaitMs);
    QString HostStderr() const { return m_strStderr; }

    static QString EventName(const QJsonObject &line);
    // Places what an installation ships from binDir into appDir (links, or
    // copies where a link cannot be made), so a program started there keeps
    // its settings out of the build's program folder.
    static bool PlaceShippedFiles(const QString &binDir, const QString &appDir, QString *why = nullptr);

private:
    bool LinkBinaries(const QString &binDir);
    void ReadLines();
    qint64 VorlaPid() const;
    void KillAll();

    std::unique_ptr<QTemporaryDir> m_appDir;
    std::unique_ptr<QProcess> m_host;
    QList<QPair<QString, QString>> m_environment;
    QList<QJsonObject> m_lines;
    QByteArray m_partial;
    QString m_strStderr;
    QString m_strWhy;
    bool m_bValid = false;
    bool m_bQuitSent = false;
    bool m_bWindowManager = false;
};
