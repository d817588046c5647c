#pragma once

#include "tollan/Tollan.h"

#include <QList>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <functional>

// Worker of the queued uploads: takes pending tasks in order, uploads each
// and keeps the finished ones for PopTask.
class S3Thread : public QThread {
public:
    using Uploader = std::function<bool(tagHandle &task)>;

    static constexpr int kMaxListLength = 30; // a longer list drops its oldest

    explicit S3Thread(Uploader uploader);
    ~S3Thread() override;

    void Begin();
    // Lets a running upload finish, drops what is still pending, and joins.
    void Finish();

    void Push(const tagHandle &task);
    bool PopFinished(tagHandle &task);
    // Tasks still waiting (not the one being uploaded).
    int PendingCount();

protected:
    void run() override;

private:
    Uploader m_uploader;
    bool m_running = false;
    QList<tagHandle> m_pending;
    QMutex m_pendingMutex;
    QWaitCondition m_pendingChanged;
    QList<tagHandle> m_finished;
    QMutex m_finishedMutex;
};
