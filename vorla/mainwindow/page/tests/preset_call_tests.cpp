/*
 * Tests CDevicePresetCall against a local HTTPS server built with cpp-httplib and certificates
 * from TestPki. Platform records each preset request under a mutex and fulfils one promise when
 * the request arrives. It then holds the handler on a second promise until the test releases it,
 * so a test can see whether Start returned before any answer existed. The suite fixture makes the
 * PKI once and sets its CA file for every test; one test trusts another CA and then restores it.
 * Hostile builds a request whose fields hold &, =, %, /, + and spaces, which a form body must
 * escape.
 */
#include "CDevicePresetCall.h"
#include "TestPki.h"
#include "suite/testing/SpinUntil.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Outcome = CDevicePresetCall::Outcome;

// An HTTPS platform on 127.0.0.1 whose answer the test holds back until it
// releases it, so that a caller blocked on it would show.
class Platform {
public:
    // The server's certificate and key come from the test PKI, whose ca.pem the suite sets as the
    // CA file.
    explicit Platform(const TestPki &pki) : m_server(pki.Path("server.pem").c_str(), pki.Path("server.key").c_str())
    {
        m_server.Post("/api/route/opdo/operate/preset/ctl",
                      [this](const httplib::Request &req, httplib::Response &res) {
                          {
                              std::lock_guard<std::mutex> lock(m_mutex);
                              m_body = req.body;
                              m_contentType = req.get_header_value("Content-Type");
                              m_params = req.params;
                              ++m_requests;
                          }
                          // m_arrived can be set only once, so each Platform serves at most one
                          // request that reaches this handler; OutcomesAreTold makes a fresh
                          // Platform for each case for this reason.
                          m_arrived.set_value();
                          // This parks the server's handler thread until Release, so the client
                          // gets no reply until the test allows it.
                          m_release.get_future().wait();
                          res.set_content(m_answer, "application/json");
                      });
        // Binding first gives the port at once. Listening then runs on its own thread, and the
        // spin waits until the server is running, so no request races the start.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        suite::SpinUntil([this] { return m_server.is_running(); });
    }
    ~Platform()
    {
        // Release comes first so that a handler parked on m_release can return before the server
        // stops and the thread is joined.
        Release();
        m_server.stop();
        m_thread.join();
    }
    std::string Address() const { return "https://127.0.0.1:" + std::to_string(m_port); }
    void Answer(const std::string &json) { m_answer = json; }
    bool WaitArrived()
    {
        return m_arrived.get_future().wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    }
    void Release()
    {
        // call_once lets both a test and the destructor call Release, because a promise may be
        // given its value only once.
        std::call_once(m_released, [this] { m_release.set_value(); });
    }
    int Requests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    // The handler writes these under m_mutex; tests read them directly after the call has
    // returned.
    std::string m_body, m_contentType;
    httplib::Params m_params;

private:
    httplib::SSLServer m_server;
    std::thread m_thread;
    int m_port = 0;
    std::string m_answer = R"({"code": "200"})";
    std::mutex m_mutex;
    int m_requests = 0;
    std::promise<void> m_arrived, m_release;
    std::once_flag m_released;
};

class PresetCall : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_pki = std::make_unique<TestPki>();
        ASSERT_TRUE(s_pki->Make());
        CDevicePresetCall::SetCaFile(s_pki->Path("ca.pem"));
    }
    static void TearDownTestSuite()
    {
        CDevicePresetCall::SetCaFile(std::string());
        s_pki.reset();
    }
    static CDevicePresetCall::Request Hostile(const std::string &addr)
    {
        CDevicePresetCall::Request r;
        r.platAddr = QString::fromStdString(addr);
        // Each field holds characters that a form body must escape, so a field left unescaped
        // would add fields or split one.
        r.accessToken = "tok&cmd=1";
        r.platformId = "p=1";
        r.deviceSerial = "SER 9/+";
        r.channelCode = "c%d";
        r.presetIndex = 7;
        return r;
    }
    static inline std::unique_ptr<TestPki> s_pki;
};

TEST_F(PresetCall, PostsEncodedFormOffTheCallingThread)
{
    Platform platform(*s_pki);
    QFuture<Outcome> call = CDevicePresetCall::Start(Hostile(platform.Address()));
    // The platform holds its answer back: the caller is not waiting for it.
    ASSERT_TRUE(platform.WaitArrived());
    // This is checked while the server still holds its reply, so a finished future here would mean
    // the call blocked its caller.
    EXPECT_FALSE(call.isFinished());
    platform.Release();
    EXPECT_EQ(call.result(), Outcome::Done);

    EXPECT_EQ(platform.m_contentType, "application/x-www-form-urlencoded");
    // The fields go in this order, each reserved character percent-encoded (& is %26, = is %3D,
    // space is %20, / is %2F, + is %2B, % is %25), and size carries presetIndex 7.
    EXPECT_EQ(platform.m_body,
              "accessToken=tok%26cmd%3D1&platformId=p%3D1&deviceId=SER%209%2F%2B&channelId=c%25d&cmd=130&size=7");
    // The server decodes each field back to what was meant, and no field was added.
    auto field = [&](const char *name) {
        const auto range = platform.m_params.equal_range(name);
        // A name that is missing or that appears twice yields "<not once>", so a field injected by
        // bad encoding fails its comparison.
        return std::distance(range.first, range.second) == 1 ? range.first->second : std::string("<not once>");
    };
    EXPECT_EQ(field("accessToken"), "tok&cmd=1");
    EXPECT_EQ(field("platformId"), "p=1");
    EXPECT_EQ(field("deviceId"), "SER 9/+");
    EXPECT_EQ(field("channelId"), "c%d");
    EXPECT_EQ(field("cmd"), "130");
    EXPECT_EQ(field("size"), "7");
}

TEST_F(PresetCall, OutcomesAreTold)
{
    struct Case {
        const char *name;
        const char *answer;
        Outcome outcome;
    } cases[] = {
        {"code 200", R"({"code": "200"})", Outcome::Done},
        {"other code", R"({"code": "500", "msg": "busy"})", Outcome::ApiFailed},
        {"not JSON", "<html>", Outcome::ApiFailed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Platform platform(*s_pki);
        platform.Answer(c.answer);
        // The reply is released before the call, so the blocking Call gets its answer without the
        // test thread stepping in.
        platform.Release();
        EXPECT_EQ(CDevicePresetCall::Call(Hostile(platform.Address())), c.outcome);
    }
}

TEST_F(PresetCall, TokenGoesOnlyToAnAdmittedAddress)
{
    Platform platform(*s_pki);
    platform.Release();
    // host:port is rebuilt from Address so that the refused list differs only in scheme and
    // userinfo.
    const std::string hostPort = "127.0.0.1:" + platform.Address().substr(std::string("https://127.0.0.1:").size());
    // Plain http, no scheme, credentials in the authority, an empty string and a bare scheme must
    // all be refused before any connection, which the request count of 0 confirms.
    const std::vector<std::string> refused = {"http://" + hostPort, hostPort, "https://user:pw@" + hostPort, "",
                                              "https://"};
    for (const std::string &addr : refused) {
        SCOPED_TRACE(addr);
        EXPECT_EQ(CDevicePresetCall::Call(Hostile(addr)), Outcome::Refused);
    }
    EXPECT_EQ(platform.Requests(), 0);
    // A base that ends in / still yields a single slash before the API path.
    EXPECT_EQ(CDevicePresetCall::BuildUrl("https://plat.example/").toStdString(),
              "https://plat.example/api/route/opdo/operate/preset/ctl");
}

TEST_F(PresetCall, UntrustedServerIsATransferFailure)
{
    // Trusting another CA makes the TLS handshake fail before the handler runs, so Requests stays
    // 0; the right CA is restored afterwards for the later tests.
    CDevicePresetCall::SetCaFile(s_pki->Path("otherca.pem"));
    Platform platform(*s_pki);
    platform.Release();
    EXPECT_EQ(CDevicePresetCall::Call(Hostile(platform.Address())), Outcome::TransferFailed);
    EXPECT_EQ(platform.Requests(), 0);
    CDevicePresetCall::SetCaFile(s_pki->Path("ca.pem"));
}

} // namespace
