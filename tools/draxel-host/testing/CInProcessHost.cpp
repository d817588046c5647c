/*
 * Serves the host's end of the pipe inside the test process and records the window's web events.
 * The constructor registers its callbacks and starts the service under the process-wide pipe id,
 * which the window finds among the arguments that ApplicationArguments builds. Pipe threads call
 * OnFireInfo, which appends the event under the mutex and may hold for the answer delay, then
 * posts OnWebEvent to the object's thread. There the page simulator may schedule a
 * TransFunctionResult reply. Waits and readers work on the recorded list, taking the mutex for
 * each look.
 */
#include "CInProcessHost.h"

#include "CenterServiceImply.h"

#include "proto/Commands.h"
#include "suite/testing/SpinUntil.h"

#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <chrono>
#include <unistd.h>

QString CInProcessHost::PipeId()
{
    // A function-local static is made once, on the first call, so every fixture and
    // ApplicationArguments share one id.
    static const QString id = QUuid::createUuid().toString().toUpper();
    return id;
}

char **CInProcessHost::ApplicationArguments(int &argc, char **argv)
{
    // Static because the returned pointers must outlive this call; each new call reassigns them,
    // so an array returned earlier no longer holds.
    static std::vector<std::string> texts;
    static std::vector<char *> pointers;
    texts.assign(argv, argv + argc);
    // Example: argv {"test"} with argc 1 becomes {"test", "<id>:"} with argc 2.
    texts.push_back(PipeId().toStdString() + ":");
    pointers.clear();
    for (std::string &text : texts)
        pointers.push_back(text.data());
    // The trailing null follows the argv convention and is not counted in argc.
    pointers.push_back(nullptr);
    argc = static_cast<int>(texts.size());
    return pointers.data();
}

CInProcessHost::CInProcessHost() : m_service(std::make_unique<CenterServiceImply>())
{
    // Callbacks are set before Start, so a window linking at once is still recorded.
    m_service->SetFireInfoCallBack(&CInProcessHost::OnFireInfo, this);
    m_service->SetAllowedProcessId(::getpid());
    m_service->SetConnectCallBack([this](void *connection) { m_connection.store(connection); });
    m_bServing = m_service->Start(PipeId().toStdString());
}

CInProcessHost::~CInProcessHost()
{
    // Frees any pipe thread held in OnFireInfo before Stop, so teardown does not wait out the
    // delay.
    ReleaseHeldNotices();
    m_service->Stop();
}

bool CInProcessHost::WaitConnected(int timeoutMs)
{
    return suite::SpinUntil([this] { return Connected(); }, timeoutMs);
}

void CInProcessHost::ReleaseHeldNotices()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The flag stays set, so notices arriving after this are not held either.
    m_bReleased = true;
    m_release.notify_all();
}

bool CInProcessHost::Send(int cmd, const std::string &strJson, int intParam)
{
    void *connection = m_connection.load();
    // False before any window has connected; the short-circuit then skips SendMsg.
    return connection && m_service->SendMsg(connection, cmd, strJson, std::string(), intParam, nullptr);
}

bool CInProcessHost::SendPage(const QString &funcName, const QJsonValue &arguments)
{
    const QJsonObject command{{"funcName", funcName}, {"arguments", arguments}};
    return SendPageText(QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact)));
}

bool CInProcessHost::SendPageText(const QString &strCommand)
{
    return Send(ocx::kCmdWebRequest, strCommand.toStdString());
}

void CInProcessHost::OnFireInfo(int cmd, const char *strMsg, int, void *user)
{
    // On a pipe thread: the window's sender waits for this answer.
    auto *self = static_cast<CInProcessHost *>(user);
    // Only web events are recorded; other commands return at once.
    if (cmd != ocx::kFireWebEvent)
        return;
    // Text that is not a JSON object yields an empty object, which is still recorded.
    const QJsonObject event = QJsonDocument::fromJson(QByteArray(strMsg)).object();
    {
        std::unique_lock<std::mutex> lock(self->m_mutex);
        self->m_events.push_back(event);
        // wait_for releases the mutex while it waits and ends early once ReleaseHeldNotices sets
        // the flag; the pipe thread, and so the window's sender, is held meanwhile.
        const int delay = self->m_answerDelayMs.load();
        if (delay > 0)
            self->m_release.wait_for(lock, std::chrono::milliseconds(delay), [self] { return self->m_bReleased; });
    }
    // If the fixture is destroyed before the queued call runs, the guard is null and nothing
    // happens.
    QPointer<CInProcessHost> guard(self);
    QMetaObject::invokeMethod(
        self,
        [guard, event] {
            if (guard)
                guard->OnWebEvent(event);
        },
        Qt::QueuedConnection);
}

void CInProcessHost::OnWebEvent(const QJsonObject &event)
{
    // With answers off, the simulator still sees the event but gets no answer to fill.
    if (!m_bPageOn) {
        m_page.OnEvent(event, nullptr); // still learns the public key, answers nothing
        return;
    }
    ST_PAGE_ANSWER answer;
    if (!m_page.OnEvent(event, &answer) || !answer.bAnswered)
        return;
    // The page's answers come back as page commands, on the page's time.
    QPointer<CInProcessHost> guard(this);
    // The reply goes after iDelayMs on this object's thread; the counter rises only when SendPage
    // succeeds.
    QTimer::singleShot(answer.iDelayMs, this, [guard, answer] {
        if (guard && guard->SendPage(QStringLiteral("TransFunctionResult"), answer.Command().value("arguments")))
            ++guard->m_pageAnswersSent;
    });
}

std::vector<QJsonObject> CInProcessHost::Events() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy under the lock, so callers iterate without holding the mutex.
    return m_events;
}

std::vector<QJsonObject> CInProcessHost::Events(const QString &eventName) const
{
    std::vector<QJsonObject> out;
    for (const QJsonObject &event : Events())
        if (event.value("eventName").toString() == eventName)
            out.push_back(event);
    return out;
}

size_t CInProcessHost::EventCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events.size();
}

QJsonObject CInProcessHost::WaitForEvent(const QString &eventName, size_t fromIndex, int timeoutMs)
{
    QJsonObject found;
    // The lock is taken afresh on each check; on time-out, found stays an empty object.
    suite::SpinUntil(
        [&] {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (size_t i = fromIndex; i < m_events.size(); ++i)
                if (m_events[i].value("eventName").toString() == eventName) {
                    found = m_events[i];
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

void CInProcessHost::ClearEvents()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Indexes taken earlier from EventCount or Events no longer point at the same events after
    // this.
    m_events.clear();
}
