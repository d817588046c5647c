// A short-lived thread that runs the worker half of a front end's teardown
// (stopping and joining its engine), so the GUI thread never waits for an
// engine thread. The front end itself lives on the GUI thread and is handed
// back there for deletion (deleteLater), after the results queued to it.
#pragma once

#include <QThread>

class CPlayOper;
class PreviewManager;

class DeleteOperThread : public QThread {
    Q_OBJECT
public:
    explicit DeleteOperThread(QObject *parent = nullptr);

    // finishQueued: the engine runs the commands queued to it before it ends.
    void SetOper(PreviewManager *manager, CPlayOper *oper, bool finishQueued = false);

protected:
    void run() override;

private:
    PreviewManager *m_pManager = nullptr;
    CPlayOper *m_pOper = nullptr;
    bool m_bFinishQueued = false;
};
