// Hands a download task to the download program over its window-message
// link. The program's window is looked for on the GUI thread; while it is
// missing the search repeats on a timer (kRetryCount times, one interval
// apart) and then gives up. The send itself runs on one worker thread,
// bounded by the send time-out, so a slow or hung download program never
// blocks the GUI thread. Results come back on the GUI thread.
//
// One send at a time: tasks submitted while one is under way wait behind
// it, in order. A send that fails, or a window that never appears, means
// the program takes no tasks now, so those waiting behind are reported at
// once instead of each waiting out its own bound. While nothing is sent and
// nothing waits, a new Submit ends the retries of the task before.
// No task is dropped without a word: each one dropped is logged and
// reported through sigNotFound; at release or quit the owner calls Abandon,
// which reports every task still waiting; one still held when the object
// goes is logged.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <deque>
#include <memory>

class QThread;
class QTimer;

class CDownloadHandOff : public QObject {
    Q_OBJECT
public:
    // The download program's side. Find on the GUI thread, Send on the worker.
    class Link {
    public:
        virtual ~Link() = default;
        // The window's handle, 0 when the program is not there.
        virtual quintptr Find() = 0;
        // False with the reason when the task did not arrive in time.
        virtual bool Send(quintptr window, quintptr senderId, const QByteArray &text, int timeoutMs,
                          QString *error) = 0;
    };
    // The real link: the window "下载中心" of class "Qt5QWindow", message
    // WM_COPYDATA with the task code; the link's sending half speaks only to
    // a receiver of the same user.
    static std::unique_ptr<Link> MakeWindowLink();

    static constexpr int kRetryCount = 21;
    static constexpr int kRetryIntervalMs = 300;
    static constexpr int kDefaultSendTimeoutMs = 10000;
    static constexpr quint64 kTaskCode = 19801;

    // Null link: the real one.
    explicit CDownloadHandOff(std::unique_ptr<Link> link = nullptr, QObject *parent = nullptr);
    // Waits for a send under way (at most its bound); logs every task still
    // waiting as not delivered.
    ~CDownloadHandOff() override;

    // The end of the hand-off (release or quit), while the owner can still
    // tell the user: every task still waiting (for the window, or behind a
    // send) is reported through sigNotFound, and a send under way is waited
    // for (at most its bound) and reported. Later tasks are reported through
    // sigNotFound at once.
    void Abandon();

    void SetRetryInterval(int ms);
    void SetSendTimeout(int ms);
    int SendTimeout() const { return m_sendTimeoutMs; }

    // Sends the task now or once the window appears.
    void Submit(const QJsonObject &task, quintptr senderId);
    bool IsRetrying() const;
    // Whether the download program's window is there now.
    bool IsReceiverThere() { return m_link->Find() != 0; }
    bool IsSending() const { return m_sending > 0; }
    // Searches that failed for the current task.
    int FailedSearches() const { return m_failedSearches; }
    // Tasks waiting behind a send under way or a search.
    int WaitingBehind() const { return int(m_behind.size()); }

signals:
    // The download program has taken the task.
    void sigSent(QJsonObject task);
    // The send failed or ran out of time.
    void sigSendFailed(QJsonObject task, QString error);
    // The task never reached the program: the window did not appear after
    // every retry, a newer task took its place, the send before it failed,
    // or the hand-off ended.
    void sigNotFound(QJsonObject task);

private:
    class Worker;
    void TryFind();
    void OnSendDone(QJsonObject task, bool ok, QString error);
    // Stops the worker after the sends queued to it.
    void EndWorker();
    // Takes the next waiting task, if any, and looks for the window.
    void NextBehind();
    // Logs and reports every task waiting behind.
    void DropBehind(const char *why);
    // Logs and reports one task that never reached the download program.
    void Drop(const QJsonObject &task, const char *why);
    // Logs a task that never reached the download program.
    static void LogNotDelivered(const QJsonObject &task, const char *why);

    std::unique_ptr<Link> m_link;
    QThread *m_thread = nullptr;
    Worker *m_worker = nullptr;
    QTimer *m_retryTimer = nullptr;
    QJsonObject m_task;
    quintptr m_senderId = 0;
    struct Waiting {
        QJsonObject task;
        quintptr senderId;
    };
    std::deque<Waiting> m_behind;
    int m_failedSearches = 0;
    int m_sending = 0;
    int m_sendTimeoutMs = kDefaultSendTimeoutMs;
    bool m_abandoned = false;
};
