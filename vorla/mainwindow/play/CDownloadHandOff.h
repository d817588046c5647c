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
//
// The end never waits out a send's bound (a host that ends the program
// kills it soon after asking it to quit): a send under way gets kEndWaitMs
// to end by itself, then it is cancelled and reported as failed. What a
// failed send says holds either way: the download program never confirmed
// the task, and it drops a message whose sender gave up unless it was
// already taking it.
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
        // Any thread: ends a Send under way within a few milliseconds (false),
        // and every later one at once.
        virtual void Cancel() = 0;
    };
    // The real link: the window "下载中心" of class "Qt5QWindow", message
    // WM_COPYDATA with the task code; the link's sending half speaks only to
    // a receiver of the same user.
    static std::unique_ptr<Link> MakeWindowLink();

    static constexpr int kRetryCount = 21;
    static constexpr int kRetryIntervalMs = 300;
    static constexpr int kDefaultSendTimeoutMs = 10000;
    static constexpr quint64 kTaskCode = 19801;
    // Why a task was never sent.
    enum class NotSent {
        NoWindow, // the program's window did not appear (for it or the task before,
                  // or before the end)
        NoAnswer, // the send before it failed: the program takes no task now
        Replaced, // a newer task took its place while it waited for the window
        Ended,    // the hand-off ended first
    };
    // How long the end waits for a send under way before cancelling it:
    // well inside the host's grace for the whole quit.
    static constexpr int kEndWaitMs = 200;

    // Null link: the real one.
    explicit CDownloadHandOff(std::unique_ptr<Link> link = nullptr, QObject *parent = nullptr);
    // Ends a send under way as Abandon does; logs every task still waiting
    // as not delivered.
    ~CDownloadHandOff() override;

    // The end of the hand-off (release or quit), while the owner can still
    // tell the user: every task still waiting (for the window, or behind a
    // send) is reported through sigNotFound at once; a send under way is
    // given kEndWaitMs, cancelled if it has not ended by then, and its
    // result reported. Returns within about kEndWaitMs. Later tasks are
    // reported through sigNotFound at once.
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
    // The send failed, ran out of time or was cancelled at the end: the
    // download program did not confirm the task.
    void sigSendFailed(QJsonObject task, QString error);
    // The task was never sent to the program, and why.
    void sigNotFound(QJsonObject task, CDownloadHandOff::NotSent why);

private:
    class Worker;
    void TryFind();
    void OnSendDone(QJsonObject task, bool ok, QString error);
    // Stops the worker after the send under way, cancelled after kEndWaitMs.
    void EndWorker();
    // Takes the next waiting task, if any, and looks for the window.
    void NextBehind();
    // Logs and reports every task waiting behind.
    void DropBehind(NotSent reason, const char *why);
    // Logs and reports one task that never reached the download program.
    void Drop(const QJsonObject &task, NotSent reason, const char *why);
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
