// Turns SIGTERM (and SIGINT) into a clean quit of the Qt event loop, so the
// program's destructors run when its host ends it: the signal handler only
// writes a byte to a socket pair that the GUI thread watches. SIGPIPE is
// ignored: a standard error or pipe whose reader has gone (a host that
// stopped reading) fails the write of whoever writes there, the toolkit and
// the libraries included, instead of ending the program. For programs only:
// a library must leave its host's signals alone.
#pragma once

#include <QObject>

class QSocketNotifier;

class CQuitOnSignal : public QObject {
    Q_OBJECT
public:
    explicit CQuitOnSignal(QObject *parent = nullptr);
    ~CQuitOnSignal() override;

    bool IsInstalled() const { return m_pNotifier != nullptr; }

    // Catches the signals from here on; a signal that comes before the event
    // loop runs is kept and acted on once it does. Idempotent.
    static bool InstallHandlers();

signals:
    void SigQuitRequested(int signalNumber);

private:
    void OnReadable();
    static void Handler(int signalNumber);

    QSocketNotifier *m_pNotifier = nullptr;
};
