// The device HTTP API of the engine against an HTTPS fake of the service's
// passthrough, and the download request.
#include "CNetStreamLogic.h"
#include "CParamParse.h"
#include "CPlayOper.h"
#include "PreviewManager.h"
#include "EngineTestEnv.h"
#include "TestPki.h"

#include "suite/testing/LogCapture.h"
#include "tressic/Tressic.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// What the server records for one request: the method, the path, the token and serial headers, the
// content type and the body.
struct SeenRequest {
    std::string method;
    std::string path;
    std::string token;
    std::string serial;
    std::string contentType;
    std::string body;
};

// The passthrough: fixed XML answers per path, every request recorded.
class DeviceApiServer {
public:
    // An HTTPS server on the PKI's server certificate; its handler records each request, waits
    // while held, picks the answer, and may send a redirect instead.
    DeviceApiServer(const TestPki &pki) : m_server(pki.Path("server.pem").c_str(), pki.Path("server.key").c_str())
    {
        auto handler = [this](const httplib::Request &req, httplib::Response &res) {
            std::string answer;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                // The request is recorded before the hold, so Seen shows a request that is still
                // waiting for Release.
                m_seen.push_back({req.method, req.path, req.get_header_value("QVO-AccessToken"),
                                  req.get_header_value("QVO-DeviceSerial"), req.get_header_value("Content-Type"),
                                  req.body});
                // A slow device: the answer waits until the test lets it go.
                m_released.wait(lock, [this] { return !m_holding; });
                ++m_answered;
                answer = m_answer;
                // The map is walked in key order and every matching suffix overwrites the answer,
                // so the last match wins; with no match the common answer is used.
                for (const auto &[suffix, text] : m_byPath)
                    if (req.path.size() >= suffix.size() &&
                        req.path.compare(req.path.size() - suffix.size(), suffix.size(), suffix) == 0)
                        answer = text;
                // A 307 to the same path under the other base, sent without the answer; the
                // request still counts as answered.
                if (!m_redirect.empty()) {
                    res.status = 307;
                    res.set_header("Location", m_redirect + req.path);
                    return;
                }
            }
            res.set_content(answer, "application/xml");
        };
        // Every GET and PUT path goes to the one handler.
        m_server.Get(".*", handler);
        m_server.Put(".*", handler);
        // Binds any free loopback port, listens on its own thread, and the constructor returns
        // once the server runs.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        SpinUntil([this] { return m_server.is_running(); });
    }
    ~DeviceApiServer() { Stop(); }
    void Stop()
    {
        // Releasing first lets a held handler return, so stop and join can finish; a second Stop
        // returns after the Release.
        Release();
        if (!m_thread.joinable())
            return;
        m_server.stop();
        m_thread.join();
    }
    int Port() const { return m_port; }
    void Answer(const std::string &xml)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answer = xml;
    }
    // An answer for the paths ending in suffix, before the common one.
    void AnswerFor(const std::string &suffix, const std::string &xml)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_byPath[suffix] = xml;
    }
    void RedirectTo(const std::string &base)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_redirect = base;
    }
    std::vector<SeenRequest> Seen()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.clear();
        // Clear also resets the answered count.
        m_answered = 0;
    }
    // Requests wait for Release before they are answered.
    void Hold()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_holding = true;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_holding = false;
        }
        m_released.notify_all();
    }
    bool Holding()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_holding;
    }
    int Answered()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_answered;
    }

private:
    httplib::SSLServer m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::string m_answer;
    std::map<std::string, std::string> m_byPath;
    std::string m_redirect;
    std::vector<SeenRequest> m_seen;
    std::condition_variable m_released;
    bool m_holding = false;
    int m_answered = 0;
};

const char kDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

class DeviceApiTest : public ::testing::Test {
protected:
    // The PKI is made once for the suite, and its CA is handed to the engine so its device
    // requests accept the test server.
    static void SetUpTestSuite()
    {
        s_pki = new TestPki;
        ASSERT_TRUE(s_pki->Make());
        CNetStreamLogic::SetDeviceApiCaFile(s_pki->Path("ca.pem"));
    }
    static void TearDownTestSuite()
    {
        CNetStreamLogic::SetDeviceApiCaFile("");
        delete s_pki;
        s_pki = nullptr;
    }
    void SetUp() override
    {
        // The server is made before SetPage so the platform address gets its port; SetPage uses
        // port 1 while there is no server.
        m_server = std::make_unique<DeviceApiServer>(*s_pki);
        SetPage(true, "tok-123");
        stBoundChannel bound;
        bound.strDeviceSerial = "ABC";
        bound.iChannelNo = 12;
        m_engine.BindChannel(bound);
    }
    void TearDown() override
    {
        m_server.reset();
        // Runs after the server is gone, so the page points at port 1 with the default token.
        SetPage(true, "token");
    }
    void SetPage(bool tovek, const QString &token)
    {
        stInitParam param;
        param.quvexToken = token;
        param.supportTOVEK = tovek;
        // The platform address is the loopback HTTPS server, where every device request goes.
        param.platAddr = QString("https://127.0.0.1:%1").arg(m_server ? m_server->Port() : 1);
        CPublicConfig::GetInstance()->SetInitParam(param);
    }
    // Every device request path starts with this prefix.
    std::string Base() const { return "/api/velloran/TOVEK"; }

    static inline TestPki *s_pki = nullptr;
    std::unique_ptr<DeviceApiServer> m_server;
    CNetStreamLogic m_engine;
};

TEST_F(DeviceApiTest, RequestsCarryTheirPathHeadersAndBody)
{
    // The answer carries statusCode 1, and the switch still returns true.
    m_server->Answer(std::string(kDecl) + "<ResponseStatus><statusCode>1</statusCode></ResponseStatus>");
    EXPECT_TRUE(m_engine.DoCorridorEnable(true));
    auto seen = m_server->Seen();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ("PUT", seen[0].method);
    EXPECT_EQ(Base() + "/Image/channels/12/corridor", seen[0].path);
    EXPECT_EQ("tok-123", seen[0].token);
    EXPECT_EQ("ABC", seen[0].serial);
    EXPECT_EQ("application/xml", seen[0].contentType);
    // The PUT body is exactly the XML that CParamParse builds for the corridor.
    EXPECT_EQ(CParamParse::BuildCorridorXml(true).toStdString(), seen[0].body);
    EXPECT_NE(std::string::npos, seen[0].body.find("<enabled>true</enabled>"));

    m_server->Clear();
    // Each read sends one GET without a body: capabilities first, then the corridor state.
    m_engine.GetDevCapabilities();
    m_engine.GetCorridorEnable();
    seen = m_server->Seen();
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ("GET", seen[0].method);
    EXPECT_EQ(Base() + "/Image/channels/12/capabilities", seen[0].path);
    EXPECT_EQ("GET", seen[1].method);
    EXPECT_EQ(Base() + "/Image/channels/12/corridor", seen[1].path);
    EXPECT_TRUE(seen[1].body.empty());
}

TEST_F(DeviceApiTest, AnswersAreReadAsTheDeviceMeantThem)
{
    struct Case {
        const char *what;
        std::function<bool(CNetStreamLogic &)> call;
        std::string answer;
        bool expected;
    };
    auto caps = [](CNetStreamLogic &e) { return e.GetDevCapabilities(); };
    auto state = [](CNetStreamLogic &e) { return e.GetCorridorEnable(); };
    auto zoom = [](CNetStreamLogic &e) { return e.DoStart3DZoom(stPointFrame()); };
    const std::string ok = std::string(kDecl) + "<ResponseStatus><statusCode>0</statusCode></ResponseStatus>";
    // Capabilities are true only when corridor is a direct child of ImageCap; the state is the
    // text of enabled, and an empty answer gives false; zoom is true only for statusCode 0, and
    // non-XML gives false. Every call sends exactly one request.
    const std::vector<Case> cases = {
        {"corridor child", caps, "<ImageCap><corridor><enabled/></corridor></ImageCap>", true},
        {"corridor deeper", caps, "<ImageCap><other><corridor/></other></ImageCap>", false},
        {"state true", state, "<corridor><enabled>true</enabled></corridor>", true},
        {"state false", state, "<corridor><enabled>false</enabled></corridor>", false},
        {"state empty", state, "", false},
        {"zoom accepted", zoom, ok, true},
        {"zoom refused", zoom, "<ResponseStatus><statusCode>4</statusCode></ResponseStatus>", false},
        {"zoom not xml", zoom, "<html>error", false},
    };
    for (const Case &c : cases) {
        m_server->Answer(c.answer);
        m_server->Clear();
        EXPECT_EQ(c.expected, c.call(m_engine)) << c.what;
        EXPECT_EQ(1u, m_server->Seen().size()) << c.what;
    }
}

TEST_F(DeviceApiTest, ZoomPathFollowsTheDeviceKind)
{
    m_server->Answer(std::string(kDecl) + "<ResponseStatus><statusCode>0</statusCode></ResponseStatus>");
    stPointFrame point;
    point.iStartX = 10;
    point.iStartY = 20;
    point.iEndX = 110;
    point.iEndY = 120;
    // bDirect picks the direct PTZ path or the ContentMgmt proxy path; in both cases the body is
    // BuildPosition3DXml of the point.
    for (bool direct : {true, false}) {
        m_server->Clear();
        point.bDirect = direct;
        EXPECT_TRUE(m_engine.DoStart3DZoom(point));
        const auto seen = m_server->Seen();
        ASSERT_EQ(1u, seen.size());
        EXPECT_EQ("PUT", seen[0].method);
        EXPECT_EQ(Base() +
                      (direct ? "/PTZCtrl/channels/12/position3D" : "/ContentMgmt/PTZCtrlProxy/channels/12/position3D"),
                  seen[0].path);
        EXPECT_EQ(CParamParse::BuildPosition3DXml(point).toStdString(), seen[0].body);
    }
}

TEST_F(DeviceApiTest, NoRequestWhenSwitchedOffUnsafeOrUnreachable)
{
    m_server->Answer(std::string(kDecl) + "<ResponseStatus><statusCode>0</statusCode></ResponseStatus>");
    // With TOVEK off in the page settings, none of the three calls sends anything.
    SetPage(false, "tok-123");
    EXPECT_FALSE(m_engine.DoCorridorEnable(true));
    EXPECT_FALSE(m_engine.GetDevCapabilities());
    EXPECT_FALSE(m_engine.DoStart3DZoom(stPointFrame()));
    EXPECT_TRUE(m_server->Seen().empty());

    // A serial or token that would split the request head.
    SetPage(true, "tok-123");
    stBoundChannel bound = m_engine.GetBoundChannel();
    // A CR LF in the serial, or a LF in the token, is refused before any request leaves.
    bound.strDeviceSerial = "ABC\r\nX-Evil: 1";
    m_engine.BindChannel(bound);
    EXPECT_FALSE(m_engine.DoCorridorEnable(true));
    bound.strDeviceSerial = "ABC";
    m_engine.BindChannel(bound);
    SetPage(true, "tok\n1");
    EXPECT_FALSE(m_engine.GetCorridorEnable());
    EXPECT_TRUE(m_server->Seen().empty());

    // The switch answers true once the request could go, even unanswered.
    SetPage(true, "tok-123");
    // With the server stopped, the switch still returns true, while zoom and capabilities return
    // false.
    m_server->Stop();
    EXPECT_TRUE(m_engine.DoCorridorEnable(false));
    EXPECT_FALSE(m_engine.DoStart3DZoom(stPointFrame()));
    EXPECT_FALSE(m_engine.GetDevCapabilities());
}

TEST_F(DeviceApiTest, TokenStaysWithThePassthroughHostOnRedirect)
{
    DeviceApiServer other(*s_pki);
    other.Answer(std::string(kDecl) + "<corridor><enabled>true</enabled></corridor>");
    m_server->RedirectTo("https://localhost:" + std::to_string(other.Port()));
    suite::LogCapture log;
    EXPECT_TRUE(m_engine.GetCorridorEnable());
    log.Stop();
    ASSERT_EQ(1u, m_server->Seen().size());
    EXPECT_EQ("tok-123", m_server->Seen()[0].token);
    const auto seen = other.Seen();
    ASSERT_EQ(1u, seen.size());
    EXPECT_TRUE(seen[0].token.empty());
    EXPECT_EQ("ABC", seen[0].serial);
    EXPECT_FALSE(log.Contains("tok-123"));
}

TEST_F(DeviceApiTest, CorridorSlotsAskTheDeviceAndKeepItsAnswer)
{
    m_engine.slot_UpdateDeviceInfo(stDevDetailInfo()); // details known: no SDK fetch below
    m_server->AnswerFor("/capabilities", "<ImageCap><corridor><enabled/></corridor></ImageCap>");
    m_server->AnswerFor("/corridor", "<corridor><enabled>true</enabled></corridor>");
    // Support is read from the capabilities and then the state is read, and both are kept in the
    // device detail.
    EXPECT_TRUE(m_engine.slot_GetIsSupportCorridor());
    auto seen = m_server->Seen();
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ(Base() + "/Image/channels/12/capabilities", seen[0].path);
    EXPECT_EQ(Base() + "/Image/channels/12/corridor", seen[1].path);
    EXPECT_TRUE(m_engine.GetDevDetail().bSupportCorridor);
    EXPECT_TRUE(m_engine.GetDevDetail().bCorridorEnable);

    // A cached answer still reads the corridor state live: one request, no SDK fetch.
    m_server->Clear();
    m_server->AnswerFor("/corridor", "<corridor><enabled>false</enabled></corridor>");
    stDevDetailInfo detail;
    // A cached read, with false as the second argument, takes support from the cache but asks the
    // device for the state.
    EXPECT_TRUE(m_engine.slot_GetDevDetailInfo(detail, false));
    EXPECT_TRUE(detail.bSupportCorridor);
    EXPECT_FALSE(detail.bCorridorEnable);
    seen = m_server->Seen();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ("GET", seen[0].method);

    // A fresh request without a device change refreshes only the corridor state.
    m_server->Clear();
    m_server->AnswerFor("/corridor", "<corridor><enabled>true</enabled></corridor>");
    m_engine.slot_GetDevDetailInfo(detail, true);
    EXPECT_TRUE(detail.bCorridorEnable);
    EXPECT_EQ(1u, m_server->Seen().size());

    m_server->Clear();
    // The sync sends one PUT with the new state.
    EXPECT_TRUE(m_engine.slot_SyncCorridorEnable(false));
    seen = m_server->Seen();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ("PUT", seen[0].method);
    EXPECT_NE(std::string::npos, seen[0].body.find("<enabled>false</enabled>"));

    // Not supported: its state is not asked for, then or later.
    m_server->Clear();
    m_server->AnswerFor("/capabilities", "<ImageCap><other/></ImageCap>");
    // Unsupported: only the capabilities request goes out, and a later cached read sends nothing.
    EXPECT_FALSE(m_engine.slot_GetIsSupportCorridor());
    EXPECT_EQ(1u, m_server->Seen().size());
    EXPECT_FALSE(m_engine.GetDevDetail().bSupportCorridor);
    m_server->Clear();
    EXPECT_TRUE(m_engine.slot_GetDevDetailInfo(detail, false));
    EXPECT_TRUE(m_server->Seen().empty());
}

// The download request carries the two times, the store, the channel name, the serial, the stream
// key, the channel number and the window index, in that order.
TEST(DownloadRequest, EmitsTheBoundChannel)
{
    qRegisterMetaType<QString>();
    CNetStreamLogic engine;
    engine.SetWndIndex(3);
    stBoundChannel bound;
    bound.strStoreName = "store";
    bound.strChannelName = "gate";
    bound.strDeviceSerial = "SER1";
    bound.strStreamKey = "KEYKEY";
    bound.iChannelNo = 2;
    engine.BindChannel(bound);
    QSignalSpy spy(&engine, &CNetStreamLogic::SigStartQDownload);
    engine.slot_StartQDownload("2026-01-01 00:00:00", "2026-01-01 01:00:00");
    ASSERT_EQ(1, spy.count());
    const QList<QVariant> args = spy.takeFirst();
    EXPECT_EQ("2026-01-01 00:00:00", args[0].toString());
    EXPECT_EQ("2026-01-01 01:00:00", args[1].toString());
    EXPECT_EQ("store", args[2].toString());
    EXPECT_EQ("gate", args[3].toString());
    EXPECT_EQ("SER1", args[4].toString());
    EXPECT_EQ("KEYKEY", args[5].toString());
    EXPECT_EQ(2, args[6].toInt());
    EXPECT_EQ(3, args[7].toInt());
    // Stopping the download emits no further start signal.
    engine.slot_StopQDownload();
    EXPECT_EQ(0, spy.count());
}

} // namespace

// The corridor questions of the menu through the preview manager: the device
// requests leave the GUI thread, and their answers come back to it only for
// an operator and a receiver that are still there.
class CorridorQueryTest : public DeviceApiTest {
protected:
    // Both paths answer "supported and enabled", and window 0 is bound to channel 12 of ABC.
    void SetUp() override
    {
        DeviceApiTest::SetUp();
        m_server->AnswerFor("/capabilities", "<ImageCap><corridor><enabled/></corridor></ImageCap>");
        m_server->AnswerFor("/corridor", "<corridor><enabled>true</enabled></corridor>");
        Bind("ABC");
    }
    void TearDown() override
    {
        // Held requests are released and the pool drained before the manager goes, so no pool task
        // outlives it.
        m_server->Release();
        QThreadPool::globalInstance()->waitForDone();
        m_manager.reset();
        DeviceApiTest::TearDown();
    }
    // Rebinds window 0's engine to the serial, on channel 12, and returns its operator.
    CPlayOper *Bind(const std::string &serial)
    {
        CPlayOper *oper = m_manager->GetPlayOper(0);
        stBoundChannel bound;
        bound.strDeviceSerial = serial;
        bound.iChannelNo = 12;
        oper->GetEngine()->BindChannel(bound);
        return oper;
    }
    // Ends the pool's requests, then hands out what they queued.
    static void DrainPool()
    {
        // After waitForDone, processEvents delivers the answers the pool tasks posted.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    // A new manager for each test.
    std::unique_ptr<PreviewManager> m_manager = std::make_unique<PreviewManager>();
};

TEST_F(CorridorQueryTest, TheAnswerComesBackOnTheGuiThreadWhileItKeepsRunning)
{
    // The device holds its answer, so the question is still open when IsSupportCorridor returns.
    m_server->Hold();
    int calls = 0;
    bool answered = false;
    bool supported = false;
    QThread *answeredOn = nullptr;
    QObject receiver;
    // The callback receives the answered and supported flags, together with the thread it runs on.
    m_manager->IsSupportCorridor(0, &receiver, [&](bool a, bool s) {
        ++calls;
        answered = a;
        supported = s;
        answeredOn = QThread::currentThread();
    });
    EXPECT_EQ(0, calls) << "the question returns before the device answers";
    // The GUI thread's loop keeps turning while the device holds the request.
    int turns = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    // A 1 ms timer counts turns of the loop; 20 turns while the request is held show that the GUI
    // thread keeps running.
    ticker.start(1);
    ASSERT_TRUE(SpinUntil([&] { return m_server->Seen().size() == 1 && turns >= 20; }, 10000));
    EXPECT_EQ(0, calls);

    m_server->Release();
    ASSERT_TRUE(SpinUntil([&] { return calls == 1; }, 10000));
    EXPECT_TRUE(answered);
    EXPECT_TRUE(supported);
    // The callback runs on the application's thread.
    EXPECT_EQ(QCoreApplication::instance()->thread(), answeredOn);
    const auto seen = m_server->Seen();
    ASSERT_EQ(3u, seen.size()) << "capabilities, state, then the state as the cached read takes it";
    EXPECT_EQ(Base() + "/Image/channels/12/capabilities", seen[0].path);
    EXPECT_EQ(Base() + "/Image/channels/12/corridor", seen[1].path);
    EXPECT_TRUE(m_manager->GetPlayOper(0)->GetEngine()->GetDevDetail().bSupportCorridor);

    // The switch leaves at once too, the device holding its answer.
    m_server->Clear();
    m_server->Hold();
    // SetCorridorEnable returns true while the device still holds the PUT.
    EXPECT_TRUE(m_manager->SetCorridorEnable(0, true));
    ASSERT_TRUE(SpinUntil([&] { return m_server->Seen().size() == 1; }, 10000));
    EXPECT_EQ("PUT", m_server->Seen()[0].method);
    EXPECT_TRUE(m_server->Holding());

    // Switched off by the page: no request leaves; the question answers from
    // what was kept.
    m_server->Release();
    DrainPool();
    m_server->Clear();
    // With the page switched off, the switch returns false, and the question answers true and true
    // from the values kept earlier, without any request.
    SetPage(false, "tok-123");
    EXPECT_FALSE(m_manager->SetCorridorEnable(0, true));
    calls = 0;
    m_manager->IsSupportCorridor(0, &receiver, [&](bool a, bool s) {
        ++calls;
        answered = a;
        supported = s;
    });
    ASSERT_TRUE(SpinUntil([&] { return calls == 1; }, 10000));
    EXPECT_TRUE(answered);
    EXPECT_TRUE(supported);
    DrainPool();
    EXPECT_TRUE(m_server->Seen().empty());
}

TEST_F(CorridorQueryTest, AnAnswerForAGoneOperatorOrReceiverIsDropped)
{
    // Three changes made while a request is held: the expected number of callback calls, and
    // whether the operator keeps the support answer.
    enum class Change { DeleteOperator, OtherChannel, DeleteReceiver };
    struct Case {
        const char *name;
        Change change;
        int calls;
        bool kept; // by the operator, when it is still there
    } cases[] = {
        {"operator deleted", Change::DeleteOperator, 1, false},
        {"operator shows another channel", Change::OtherChannel, 1, false},
        {"receiver destroyed", Change::DeleteReceiver, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DrainPool();
        m_server->Clear();
        m_server->Hold();
        QPointer<CPlayOper> oper = Bind("ABC");
        // Clears the stored support, so kept shows whether the late answer was stored.
        oper->GetEngine()->StoreCorridorSupport(false, false);
        auto receiver = std::make_unique<QObject>();
        int calls = 0;
        // Starts as true, so a delivered callback must pass false for the check below to hold.
        bool answered = true;
        m_manager->IsSupportCorridor(0, receiver.get(), [&](bool a, bool) {
            ++calls;
            answered = a;
        });
        ASSERT_TRUE(SpinUntil([&] { return !m_server->Seen().empty(); }, 10000));
        switch (c.change) {
        case Change::DeleteOperator:
            m_manager->DeleteOper(0);
            ASSERT_TRUE(SpinUntil(
                [&] {
                    // Outside an event loop deferred deletes run only when asked.
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    return oper.isNull();
                },
                10000));
            break;
        case Change::OtherChannel:
            Bind("XYZ");
            break;
        case Change::DeleteReceiver:
            receiver.reset();
            break;
        }
        m_server->Release();
        DrainPool();
        EXPECT_EQ(c.calls, calls);
        EXPECT_FALSE(answered && calls > 0) << "no answer for what was asked";
        // The QPointer is null once the operator is deleted, and only a live operator is checked.
        if (oper) {
            EXPECT_EQ(c.kept, oper->GetEngine()->GetDevDetail().bSupportCorridor);
        }
    }
}

// A read for another thread asks the device with the operator lock released,
// so the GUI thread's look-ups go on meanwhile.
TEST_F(CorridorQueryTest, AReadForAnotherThreadLeavesTheOperatorsFree)
{
    // Cached support is true and the state false, so the read asks the device only for the state.
    m_manager->GetPlayOper(0)->GetEngine()->StoreCorridorSupport(true, false);
    m_server->Hold();
    // Only a safety net for a failing run: a held lock would otherwise hang it.
    std::mutex netMutex;
    std::condition_variable netWake;
    bool done = false;
    // If the test has not finished within 20 s, this thread releases the server so a stuck reader
    // can return.
    std::thread net([&] {
        std::unique_lock<std::mutex> lock(netMutex);
        if (!netWake.wait_for(lock, std::chrono::seconds(20), [&] { return done; }))
            m_server->Release();
    });
    stDevDetailInfo detail;
    bool read = false;
    // The read runs on another thread and blocks on the held request.
    std::thread reader([&] { read = m_manager->ReadDevDetailInfo(0, detail); });
    ASSERT_TRUE(SpinUntil([&] { return m_server->Seen().size() == 1; }, 10000));
    // GetPlayOper returns while the reader waits, so the operator lock is not held during the
    // request.
    EXPECT_NE(nullptr, m_manager->GetPlayOper(0));
    EXPECT_TRUE(m_server->Holding()) << "the look-up waited for the device";
    m_server->Release();
    reader.join();
    {
        std::lock_guard<std::mutex> lock(netMutex);
        done = true;
    }
    netWake.notify_all();
    net.join();
    EXPECT_TRUE(read);
    EXPECT_TRUE(detail.bSupportCorridor);
    // The state comes from the live answer, which replaces the stored false.
    EXPECT_TRUE(detail.bCorridorEnable);
}
