// In-process fixture of the tests: the host's end of the video program's
// pipe, served in the test process with the host control's own service
// (CenterServiceImply over CRpcCentreFrame). A main window made in the same
// process links to it through the pipe id on the application's command
// line (ApplicationArguments), takes pipe commands from it, and its events
// are collected here as the host reads them. The page simulator answers the
// window's business requests unless the test turns it off.
//
// Thread contract: the pipe's threads only record and post; the page's
// answers are sent from the GUI thread, where the tests call everything.
#pragma once

#include "CPageSimulator.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CenterServiceImply;

class CInProcessHost : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultWaitMs = 20000;

    // The pipe id of this process, the same for every fixture.
    static QString PipeId();
    // argv with the pipe argument appended, for the QApplication of a test
    // main (the window reads the pipe id from the application's arguments).
    static char **ApplicationArguments(int &argc, char **argv);

    CInProcessHost();
    ~CInProcessHost() override;

    bool IsServing() const { return m_bServing; }
    bool Connected() const { return m_connection.load() != nullptr; }
    // Waits until a window has linked (the pipe connected).
    bool WaitConnected(int timeoutMs = kDefaultWaitMs);

    // A pipe command (ocx::kCmd...); false when the window did not take it.
    bool Send(int cmd, const std::string &strJson = std::string(), int intParam = -1);
    // Command 19 with {"funcName", "arguments"}; arguments may be any JSON
    // value (the window must cope with the wrong ones too).
    bool SendPage(const QString &funcName, const QJsonValue &arguments);
    // Command 19 with any text, JSON or not.
    bool SendPageText(const QString &strCommand);

    // Events of the window ({"eventName", "arguments"}), in arrival order.
    std::vector<QJsonObject> Events() const;
    std::vector<QJsonObject> Events(const QString &eventName) const;
    size_t EventCount() const;
    // Waits (running the event loop) for an event with that name at or after
    // the index; the event, or an empty object on time-out.
    QJsonObject WaitForEvent(const QString &eventName, size_t fromIndex = 0, int timeoutMs = kDefaultWaitMs);
    void ClearEvents();

    CPageSimulator &Page() { return m_page; }
    void SetPageAnswers(bool on) { m_bPageOn = on; }
    // A slow host: every notice waits this long before it is answered.
    void SetAnswerDelayMs(int ms) { m_answerDelayMs.store(ms); }
    // Lets notices held by the delay go at once (a test's teardown).
    void ReleaseHeldNotices();
    size_t PageAnswersSent() const { return m_pageAnswersSent; }

private:
    static void OnFireInfo(int cmd, const char *strMsg, int intMsg, void *user);
    void OnWebEvent(const QJsonObject &event);

    std::unique_ptr<CenterServiceImply> m_service;
    std::atomic<void *> m_connection{nullptr};
    bool m_bServing = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_release;
    bool m_bReleased = false;
    std::vector<QJsonObject> m_events;
    std::atomic<int> m_answerDelayMs{0};
    CPageSimulator m_page;
    bool m_bPageOn = true;
    size_t m_pageAnswersSent = 0;
};
