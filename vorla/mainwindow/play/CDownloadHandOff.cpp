#include "CDownloadHandOff.h"

#include "DownloadTaskRequest.h"
#include "tressic/Tressic.h"
#include "win32/WindowMessage.h"

#include <QCoreApplication>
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
        win32::COPYDATASTRUCT data{CDownloadHandOff::kTaskCode, static_cast<win32::DWORD>(text.size()),
                                   const_cast<char *>(text.constData())};
        win32::DWORD_PTR result = 0;
        if (win32::SendMessageTimeoutW(reinterpret_cast<win32::HWND>(window), win32::WM_COPYDATA,
                                       static_cast<win32::WPARAM>(senderId), reinterpret_cast<win32::LPARAM>(&data),
                                       win32::SMTO_ABORTIFHUNG, static_cast<win32::UINT>(timeoutMs), &result))
            return true;
        const win32::DWORD code = win32::GetLastError();
        if (error)
            *error = code == win32::ERROR_TIMEOUT ? QStringLiteral("timed out after %1 ms").arg(timeoutMs)
                                                  : QStringLiteral("error %1").arg(code);
        return false;
    }
};

} // namespace

// Lives on the worker thread; one send at a time, in the order queued.
class CDownloadHandOff::Worker : public QObject {
    Q_OBJECT
public:
    explicit Worker(Link *link) : m_link(link) {}

    void Send(QJsonObject task, quintptr window, quintptr senderId, int timeoutMs)
    {
        QString error;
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
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &Worker::done, this, &CDownloadHandOff::OnSendDone, Qt::QueuedConnection);
    m_thread->start();
}

CDownloadHandOff::~CDownloadHandOff()
{
    m_retryTimer->stop();
    EndWorker();
    if (!m_task.isEmpty())
        LogNotDelivered(m_task, "the hand-off ended while it waited for the download program's window");
    if (m_sending > 0)
        TressicLog(TRESSIC_WARN, "CVorla", "%d download task(s) were being sent as the hand-off ended: not reported",
                   m_sending);
}

void CDownloadHandOff::EndWorker()
{
    if (m_thread->isFinished())
        return;
    // Behind the sends already queued, so that each of them runs (bounded)
    // and reports.
    QThread *thread = m_thread;
    QMetaObject::invokeMethod(
        m_worker, [thread] { thread->quit(); }, Qt::QueuedConnection);
    m_thread->wait();
}

void CDownloadHandOff::Abandon()
{
    m_abandoned = true;
    m_retryTimer->stop();
    EndWorker();
    // The results of the sends that ended meanwhile, reported now.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if (m_task.isEmpty())
        return;
    const QJsonObject task = m_task;
    m_task = QJsonObject();
    LogNotDelivered(task, "the hand-off ended while it waited for the download program's window");
    emit sigNotFound(task);
}

void CDownloadHandOff::LogNotDelivered(const QJsonObject &task, const char *why)
{
    TressicLog(TRESSIC_WARN, "CVorla", "download task not delivered: %s: %s", why,
               DownloadTaskRequest::LogSummary(task).toUtf8().constData());
}

void CDownloadHandOff::SetRetryInterval(int ms)
{
    m_retryTimer->setInterval(std::max(0, ms));
}

void CDownloadHandOff::SetSendTimeout(int ms)
{
    m_sendTimeoutMs = std::clamp(ms, kMinSendTimeoutMs, kMaxSendTimeoutMs);
}

void CDownloadHandOff::Submit(const QJsonObject &task, quintptr senderId)
{
    if (m_abandoned) {
        LogNotDelivered(task, "the hand-off has ended");
        emit sigNotFound(task);
        return;
    }
    m_retryTimer->stop();
    const QString indexKey = QStringLiteral("strTaskIndex");
    if (!m_task.isEmpty() && m_task.value(indexKey) != task.value(indexKey))
        LogNotDelivered(m_task, "a newer task took its place while it waited for the download program's window");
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
        if (++m_failedSearches <= kRetryCount) {
            m_retryTimer->start();
            return;
        }
        const QJsonObject task = m_task;
        m_task = QJsonObject();
        emit sigNotFound(task);
        return;
    }
    const QJsonObject task = m_task;
    m_task = QJsonObject();
    ++m_sending;
    Worker *worker = m_worker;
    const quintptr senderId = m_senderId;
    const int timeoutMs = m_sendTimeoutMs;
    QMetaObject::invokeMethod(
        m_worker, [worker, task, window, senderId, timeoutMs] { worker->Send(task, window, senderId, timeoutMs); },
        Qt::QueuedConnection);
}

void CDownloadHandOff::OnSendDone(QJsonObject task, bool ok, QString error)
{
    --m_sending;
    if (ok)
        emit sigSent(task);
    else
        emit sigSendFailed(task, error);
}

#include "CDownloadHandOff.moc"
