/*
 * Drives the hand-off from the GUI thread with three pieces of state: the task searching for the
 * window (m_task), the tasks queued behind (m_behind) and the count of sends on the worker
 * (m_sending). Submit either queues the task behind a busy hand-off or replaces the current search
 * and calls TryFind. TryFind retries on the single-shot timer and, once a window is found, passes
 * the task to the worker through a queued call. The worker's done signal comes back on the GUI
 * thread to OnSendDone, which either starts the next waiting task or drops all of them. Abandon
 * and the destructor stop the worker through EndWorker, cancelling a send that outlasts
 * kEndWaitMs.
 */
#include "CDownloadHandOff.h"

#include "DownloadTaskRequest.h"
#include "tressic/Tressic.h"
#include "win32/WindowMessage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

const wchar_t kDownloaderClass[] = L"Qt5QWindow";
const wchar_t kDownloaderTitle[] = L"下载中心";
const int kMinSendTimeoutMs = 1;
const int kMaxSendTimeoutMs = 120000;

class WindowLink : public CDownloadHandOff::Link {
public:
    quintptr Find() override
    {
        return reinterpret_cast<quintptr>(win32::FindWindowW(kDownloaderClass, kDownloaderTitle));
    }
    bool Send(quintptr window, quintptr senderId, const QByteArray &text, int timeoutMs, QString *error) override
    {
        // The structure points into text without a copy; text is a parameter and stays alive for
        // the whole blocking call.
        win32::COPYDATASTRUCT data{CDownloadHandOff::kTaskCode, static_cast<win32::DWORD>(text.size()),
                                   const_cast<char *>(text.constData())};
        win32::DWORD_PTR result = 0;
        // m_cancel lets Cancel, from another thread, end this wait early.
        if (win32::SendMessageTimeoutW(reinterpret_cast<win32::HWND>(window), win32::WM_COPYDATA,
                                       static_cast<win32::WPARAM>(senderId), reinterpret_cast<win32::LPARAM>(&data),
                                       win32::SMTO_ABORTIFHUNG, static_cast<win32::UINT>(timeoutMs), &result,
                                       &m_cancel))
            return true;
        // The error is read right after the failure. Only EndWorker calls Cancel, so a
        // cancellation here means the hand-off is ending.
        const win32::DWORD code = win32::GetLastError();
        if (error) {
            if (code == win32::ERROR_TIMEOUT)
                *error = QStringLiteral("timed out after %1 ms").arg(timeoutMs);
            else if (code == win32::ERROR_CANCELLED)
                *error = QStringLiteral("cancelled as the hand-off ended");
            else
                *error = QStringLiteral("error %1").arg(code);
        }
        return false;
    }
    void Cancel() override { m_cancel.Cancel(); }

private:
    win32::SendCancel m_cancel;
};

} // namespace

// Lives on the worker thread; one send at a time, in the order queued.
class CDownloadHandOff::Worker : public QObject {
    Q_OBJECT
public:
    explicit Worker(Link *link) : m_link(link) {}

    // This runs on the worker thread. done carries the task back so that OnSendDone knows which
    // task finished.
    void Send(QJsonObject task, quintptr window, quintptr senderId, int timeoutMs)
    {
        QString error;
        // Link::Send blocks this thread for up to timeoutMs, and later queued calls wait behind
        // it; this is what gives one send at a time.
        const bool ok = m_link->Send(window, senderId, DownloadTaskRequest::Text(task), timeoutMs, &error);
        emit done(task, ok, error);
    }

signals:
    void done(QJsonObject task, bool ok, QString error);

private:
    Link *m_link;
};

std::unique_ptr<CDownloadHandOff::Link> CDownloadHandOff::MakeWindowLink()
{
    return std::make_unique<WindowLink>();
}

CDownloadHandOff::CDownloadHandOff(std::unique_ptr<Link> link, QObject *parent)
    : QObject(parent), m_link(link ? std::move(link) : MakeWindowLink()), m_thread(new QThread(this)),
      m_worker(new Worker(m_link.get())), m_retryTimer(new QTimer(this))
{
    m_retryTimer->setSingleShot(true);
    m_retryTimer->setInterval(kRetryIntervalMs);
    connect(m_retryTimer, &QTimer::timeout, this, &CDownloadHandOff::TryFind);
    m_thread->setObjectName(QStringLiteral("download hand-off"));
    // The worker was made without a parent so that it can move to the thread, and the thread's
    // finished signal deletes it there.
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    // The connection is queued so that OnSendDone always runs on this object's thread, never the
    // worker's.
    connect(m_worker, &Worker::done, this, &CDownloadHandOff::OnSendDone, Qt::QueuedConnection);
    m_thread->start();
}

CDownloadHandOff::~CDownloadHandOff()
{
    m_retryTimer->stop();
    EndWorker();
    if (!m_task.isEmpty())
        LogNotDelivered(m_task, "the hand-off ended while it waited for the download program's window");
    for (const Waiting &waiting : m_behind)
        LogNotDelivered(waiting.task, "the hand-off ended while it waited behind an earlier task");
    // The destructor processes no posted events, so a send that ended during EndWorker never
    // reaches OnSendDone and is still counted in m_sending.
    if (m_sending > 0)
        TressicLog(TRESSIC_WARN, "CVorla",
                   "%d download task(s) being sent as the hand-off ended, not confirmed by the download program: "
                   "not reported",
                   m_sending);
}

void CDownloadHandOff::EndWorker()
{
    // Abandon and then the destructor both call this; the second call finds the thread already
    // finished.
    if (m_thread->isFinished())
        return;
    // After the send under way, if any, so that it ends and reports.
    QThread *thread = m_thread;
    // quit is queued on the worker's own thread, so it runs only after the send under way has
    // returned and emitted done.
    QMetaObject::invokeMethod(
        m_worker, [thread] { thread->quit(); }, Qt::QueuedConnection);
    if (m_thread->wait(QDeadlineTimer(kEndWaitMs)))
        return;
    TressicLog(TRESSIC_WARN, "CVorla", "the download task being sent is cancelled: the hand-off ends");
    // Cancel makes the blocked Send return false and emit done, so the unbounded wait that follows
    // covers only that short tail.
    m_link->Cancel();
    m_thread->wait();
}

void CDownloadHandOff::Abandon()
{
    // This is set first so that a slot calling Submit during the drops below gets Ended at once,
    // and the timer cannot start a new search.
    m_abandoned = true;
    m_retryTimer->stop();
    // Those that never went are told before the wait for the send under way.
    DropBehind(NotSent::Ended, "the hand-off ended while it waited behind an earlier task");
    if (!m_task.isEmpty()) {
        // m_task is cleared before Drop emits, so a slot sees no task held.
        const QJsonObject task = m_task;
        m_task = QJsonObject();
        // Its window had not appeared by then.
        Drop(task, NotSent::NoWindow, "the hand-off ended while it waited for the download program's window");
    }
    EndWorker();
    // The result of the send that ended meanwhile, reported now.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void CDownloadHandOff::Drop(const QJsonObject &task, NotSent reason, const char *why)
{
    LogNotDelivered(task, why);
    emit sigNotFound(task, reason);
}

void CDownloadHandOff::DropBehind(NotSent reason, const char *why)
{
    // Swapping the queue out first means a slot that submits during the loop never changes the
    // deque being walked, and its task is not dropped with this batch.
    std::deque<Waiting> behind;
    behind.swap(m_behind);
    for (const Waiting &waiting : behind)
        Drop(waiting.task, reason, why);
}

void CDownloadHandOff::NextBehind()
{
    // This does nothing while a task is held or a send is counted, because a Submit from a sigSent
    // slot may already have started a task.
    if (m_behind.empty() || !m_task.isEmpty() || m_sending > 0)
        return;
    m_task = m_behind.front().task;
    m_senderId = m_behind.front().senderId;
    m_behind.pop_front();
    // Each task gets its own kRetryCount retries.
    m_failedSearches = 0;
    TryFind();
}

void CDownloadHandOff::LogNotDelivered(const QJsonObject &task, const char *why)
{
    TressicLog(TRESSIC_WARN, "CVorla", "download task not delivered: %s: %s", why,
               DownloadTaskRequest::LogSummary(task).toUtf8().constData());
}

void CDownloadHandOff::SetRetryInterval(int ms)
{
    // A negative interval becomes 0, and a zero interval fires on the next pass of the event loop.
    m_retryTimer->setInterval(std::max(0, ms));
}

void CDownloadHandOff::SetSendTimeout(int ms)
{
    // For example, 0 becomes 1 and 300000 becomes 120000.
    m_sendTimeoutMs = std::clamp(ms, kMinSendTimeoutMs, kMaxSendTimeoutMs);
}

void CDownloadHandOff::Submit(const QJsonObject &task, quintptr senderId)
{
    if (m_abandoned) {
        Drop(task, NotSent::Ended, "the hand-off has ended");
        return;
    }
    const QString indexKey = QStringLiteral("strTaskIndex");
    const auto sameTask = [&](const QJsonObject &other) { return other.value(indexKey) == task.value(indexKey); };
    // The hand-off is busy when a send is under way or tasks already wait; a new task must not
    // jump ahead of them.
    if (m_sending > 0 || !m_behind.empty()) {
        // The same task again keeps its place; a new one waits its turn.
        if (!m_task.isEmpty() && sameTask(m_task)) {
            // A repeat replaces the held copy and the sender but keeps the running search count
            // and timer.
            m_task = task;
            m_senderId = senderId;
            return;
        }
        for (Waiting &waiting : m_behind) {
            if (sameTask(waiting.task)) {
                waiting = {task, senderId};
                return;
            }
        }
        m_behind.push_back({task, senderId});
        return;
    }
    // On the idle path, a different held task is dropped as Replaced, while the same task restarts
    // its search from zero.
    m_retryTimer->stop();
    if (!m_task.isEmpty() && !sameTask(m_task))
        Drop(m_task, NotSent::Replaced,
             "a newer task took its place while it waited for the download program's window");
    m_task = task;
    m_senderId = senderId;
    m_failedSearches = 0;
    TryFind();
}

bool CDownloadHandOff::IsRetrying() const
{
    return m_retryTimer->isActive();
}

void CDownloadHandOff::TryFind()
{
    if (m_task.isEmpty())
        return;
    const quintptr window = m_link->Find();
    if (!window) {
        // With kRetryCount 21, the 22nd failed search gives up: 22 searches with 21 intervals
        // between them, about 6.3 s at 300 ms.
        if (++m_failedSearches <= kRetryCount) {
            m_retryTimer->start();
            return;
        }
        // The task is cleared before the signal so that a Submit from a slot starts clean.
        const QJsonObject task = m_task;
        m_task = QJsonObject();
        emit sigNotFound(task, NotSent::NoWindow);
        // The program is not there for those behind either.
        DropBehind(NotSent::NoWindow, "the download program's window did not appear for the task before it");
        return;
    }
    const QJsonObject task = m_task;
    // m_task is cleared and m_sending raised before queuing, so a Submit arriving meanwhile waits
    // behind this send.
    m_task = QJsonObject();
    ++m_sending;
    // Everything is captured by value, so the worker thread reads no member that the GUI thread
    // changes.
    Worker *worker = m_worker;
    const quintptr senderId = m_senderId;
    const int timeoutMs = m_sendTimeoutMs;
    QMetaObject::invokeMethod(
        m_worker, [worker, task, window, senderId, timeoutMs] { worker->Send(task, window, senderId, timeoutMs); },
        Qt::QueuedConnection);
}

void CDownloadHandOff::OnSendDone(QJsonObject task, bool ok, QString error)
{
    // The count drops before the signals, so IsSending is false in their slots, and a slot's
    // Submit with nothing behind goes straight to TryFind.
    --m_sending;
    if (ok)
        emit sigSent(task);
    else
        emit sigSendFailed(task, error);
    // After the end, Abandon has told those behind.
    if (m_abandoned)
        return;
    if (ok) {
        NextBehind();
        return;
    }
    // A program that let this send run out takes none now: those behind
    // would each wait out their own bound.
    DropBehind(NotSent::NoAnswer, "the download program did not take the task before it");
}

#include "CDownloadHandOff.moc"
