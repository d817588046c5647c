#include "CCurlClient.h"
#include "TestTools.h"

#include "suite/UniqueFd.h"
#include "suite/testing/SpinUntil.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <mutex>
#include <thread>

using testtools::RunCommand;

namespace {

// A test CA and server certificates made with the openssl command line.
struct Pki {
    std::string dir;
    bool make()
    {
        dir = testtools::ScratchDir("pki").string();
        std::string out;
        auto ca = [&](const std::string &name) {
            return RunCommand(
                       "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=" +
                           name + " -keyout " + dir + "/" + name + ".key -out " + dir + "/" + name + ".pem",
                       &out) == 0;
        };
        auto leaf = [&](const std::string &name, const std::string &caName, const std::string &san) {
            testtools::WriteFile(dir + "/" + name + ".ext", "subjectAltName=" + san + "\nbasicConstraints=CA:FALSE\n");
            return RunCommand("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=" + name +
                                  " -keyout " + dir + "/" + name + ".key -out " + dir + "/" + name + ".csr",
                              &out) == 0 &&
                   RunCommand("openssl x509 -req -days 2 -in " + dir + "/" + name + ".csr -CA " + dir + "/" + caName +
                                  ".pem -CAkey " + dir + "/" + caName + ".key -CAcreateserial -out " + dir + "/" +
                                  name + ".pem -extfile " + dir + "/" + name + ".ext",
                              &out) == 0;
        };
        bool ok = ca("ca") && ca("otherca") && leaf("server", "ca", "IP:127.0.0.1,DNS:localhost") &&
                  leaf("stranger", "otherca", "IP:127.0.0.1,DNS:localhost") &&
                  leaf("wronghost", "ca", "DNS:elsewhere.example");
        if (!ok)
            ADD_FAILURE() << out;
        return ok;
    }
    std::string path(const std::string &name) const { return dir + "/" + name; }
};

class Server {
public:
    Server(const Pki &pki, const std::string &name)
        : m_srv(pki.path(name + ".pem").c_str(), pki.path(name + ".key").c_str())
    {}
    httplib::SSLServer &http() { return m_srv; }
    void start()
    {
        m_port = m_srv.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_srv.listen_after_bind(); });
        suite::SpinUntil([this] { return m_srv.is_running(); });
    }
    ~Server()
    {
        m_srv.stop();
        if (m_thread.joinable())
            m_thread.join();
    }
    int port() const { return m_port; }

private:
    httplib::SSLServer m_srv;
    std::thread m_thread;
    int m_port = 0;
};

std::string HeaderDump(const httplib::Request &req)
{
    std::string s;
    for (const auto &[k, v] : req.headers)
        s += k + ":" + v + "\n";
    return s;
}

class Http : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        m_pki = new Pki;
        ASSERT_TRUE(m_pki->make());
        m_server = new Server(*m_pki, "server");
        auto &h = m_server->http();
        h.Get("/echo", [](const httplib::Request &req, httplib::Response &res) {
            res.set_content("GET\n" + HeaderDump(req), "text/plain");
        });
        auto echoBody = [](const httplib::Request &req, httplib::Response &res) {
            res.set_content(req.method + "\n" + std::to_string(req.body.size()) + "\n" + req.body, "text/plain");
        };
        h.Post("/echo", echoBody);
        h.Put("/echo", echoBody);
        h.Get("/missing", [](const httplib::Request &, httplib::Response &res) {
            res.status = 404;
            res.set_content("<ResponseStatus><statusCode>4</statusCode></ResponseStatus>", "application/xml");
        });
        h.Put("/broken", [](const httplib::Request &, httplib::Response &res) {
            res.status = 500;
            res.set_content("server error body", "text/plain");
        });
        h.Get("/nul", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(std::string("a\0b\0c", 5), "application/octet-stream");
        });
        h.Get("/fits", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(std::string(CCurlClient::kMaxBodyBytes, 'f'), "text/plain");
        });
        h.Get("/big", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(std::string(CCurlClient::kMaxBodyBytes + 1, 'b'), "text/plain");
        });
        // No length told: the body just keeps coming.
        h.Get("/endless", [](const httplib::Request &, httplib::Response &res) {
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink &sink) {
                const std::string piece(64 * 1024, 'e');
                if (offset > 64 * CCurlClient::kMaxBodyBytes)
                    sink.done();
                else
                    sink.write(piece.data(), piece.size());
                return true;
            });
        });
        h.Get("/slow", [](const httplib::Request &, httplib::Response &res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1600));
            res.set_content("late", "text/plain");
        });
        h.Get("/to-other-host", [](const httplib::Request &, httplib::Response &res) {
            res.set_redirect("https://localhost:" + std::to_string(m_server->port()) + "/capture");
        });
        h.Get("/to-same-host", [](const httplib::Request &, httplib::Response &res) { res.set_redirect("/echo"); });
        h.Post("/see-other", [](const httplib::Request &, httplib::Response &res) { res.set_redirect("/echo", 303); });
        h.Get("/loop", [](const httplib::Request &, httplib::Response &res) { res.set_redirect("/loop"); });
        h.Get("/capture", [](const httplib::Request &req, httplib::Response &res) {
            {
                std::lock_guard<std::mutex> lock(m_captureMutex);
                m_captured = HeaderDump(req);
            }
            res.set_content("captured", "text/plain");
        });
        m_server->start();
        m_base = "https://127.0.0.1:" + std::to_string(m_server->port());
    }
    static void TearDownTestSuite()
    {
        delete m_server;
        std::filesystem::remove_all(m_pki->dir);
        delete m_pki;
    }
    static void trust(CCurlClient &c) { c.SetCaPath(m_pki->path("ca.pem")); }
    static Pki *m_pki;
    static Server *m_server;
    static std::string m_base;
    static std::mutex m_captureMutex;
    static std::string m_captured;
};
Pki *Http::m_pki;
Server *Http::m_server;
std::string Http::m_base;
std::mutex Http::m_captureMutex;
std::string Http::m_captured;

} // namespace

TEST_F(Http, MethodsWithHeaders)
{
    CCurlClient c;
    c.SetCaPath(m_pki->path("ca.pem"));
    c.AddHeader("QVO-AccessToken:tok");
    c.AddHeader("QVO-DeviceSerial:ABC");
    std::string r1;
    ASSERT_EQ(c.GetSecure(m_base + "/echo", r1), 0);
    EXPECT_EQ(c.GetHttpStatus(), 200);
    EXPECT_NE(r1.find("QVO-AccessToken:tok"), std::string::npos) << r1;
    EXPECT_NE(r1.find("QVO-DeviceSerial:ABC"), std::string::npos) << r1;
    std::string r2 = "kept:";
    ASSERT_EQ(c.Get(m_base + "/echo", r2), 0); // lines stay for later requests; the response is appended to
    EXPECT_EQ(r2.rfind("kept:GET\n", 0), 0u);
    EXPECT_NE(r2.find("QVO-DeviceSerial:ABC"), std::string::npos);

    struct Case {
        int (CCurlClient::*call)(std::string, std::string, std::string &);
        const char *method;
    } cases[] = {{&CCurlClient::Post, "POST"},
                 {&CCurlClient::PostSecure, "POST"},
                 {&CCurlClient::Put, "PUT"},
                 {&CCurlClient::PutSecure, "PUT"}};
    for (const auto &k : cases) {
        std::string body("x\0y<xml/>", 9), response;
        ASSERT_EQ((c.*k.call)(m_base + "/echo", body, response), 0) << k.method;
        // The whole body goes out, zero bytes included.
        EXPECT_EQ(response, std::string(k.method) + "\n9\n" + body) << k.method;
    }
}

TEST_F(Http, ErrorStatusesReturnBodyAndStatus)
{
    CCurlClient c;
    trust(c);
    std::string r;
    EXPECT_EQ(c.GetSecure(m_base + "/missing", r), 0);
    EXPECT_EQ(c.GetHttpStatus(), 404);
    EXPECT_EQ(r, "<ResponseStatus><statusCode>4</statusCode></ResponseStatus>");
    r.clear();
    EXPECT_EQ(c.PutSecure(m_base + "/broken", "<a/>", r), 0);
    EXPECT_EQ(c.GetHttpStatus(), 500);
    EXPECT_EQ(r, "server error body");
}

TEST_F(Http, BodiesWithZeroBytes)
{
    CCurlClient c;
    trust(c);
    std::string r;
    ASSERT_EQ(c.GetSecure(m_base + "/nul", r), 0);
    EXPECT_EQ(r, std::string("a\0b\0c", 5));
}

TEST_F(Http, BodiesAreBoundedWithAClearError)
{
    struct {
        const char *path;
        int code;
        size_t size;
    } cases[] = {{"/fits", 0, CCurlClient::kMaxBodyBytes},
                 {"/big", CURLE_FILESIZE_EXCEEDED, 0},
                 {"/endless", CURLE_FILESIZE_EXCEEDED, 0}};
    for (const auto &k : cases) {
        CCurlClient c;
        trust(c);
        std::string r;
        EXPECT_EQ(c.GetSecure(m_base + k.path, r), k.code) << k.path;
        EXPECT_EQ(r.size(), k.size) << k.path;
    }
}

TEST_F(Http, TimeOut)
{
    CCurlClient c;
    trust(c);
    c.SetTimeout(1);
    std::string r;
    EXPECT_EQ(c.GetSecure(m_base + "/slow", r), CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(c.GetHttpStatus(), 0);
}

TEST_F(Http, RefusesUntrustedPeers)
{
    Server stranger(*m_pki, "stranger");
    stranger.start();
    Server wrongHost(*m_pki, "wronghost");
    wrongHost.start();
    std::string r;
    {
        CCurlClient c;
        trust(c); // unknown CA
        EXPECT_EQ(c.GetSecure("https://127.0.0.1:" + std::to_string(stranger.port()) + "/", r),
                  CURLE_PEER_FAILED_VERIFICATION);
    }
    {
        CCurlClient c;
        trust(c); // known CA, other host name
        EXPECT_EQ(c.PostSecure("https://127.0.0.1:" + std::to_string(wrongHost.port()) + "/", "b", r),
                  CURLE_PEER_FAILED_VERIFICATION);
    }
    {
        CCurlClient c; // the system store does not know the test CA
        EXPECT_EQ(c.Post(m_base + "/echo", "b", r), CURLE_PEER_FAILED_VERIFICATION);
    }
    EXPECT_TRUE(r.empty());
}

TEST_F(Http, RedirectsKeepTheTokenAtHome)
{
    CCurlClient c;
    trust(c);
    c.AddHeader("QVO-AccessToken:secret-token");
    c.AddHeader("QVO-DeviceSerial:ABC");
    std::string r;
    ASSERT_EQ(c.GetSecure(m_base + "/to-other-host", r), 0);
    EXPECT_EQ(r, "captured");
    EXPECT_EQ(c.GetHttpStatus(), 200);
    {
        std::lock_guard<std::mutex> lock(m_captureMutex);
        EXPECT_EQ(m_captured.find("secret-token"), std::string::npos) << m_captured;
        EXPECT_NE(m_captured.find("QVO-DeviceSerial:ABC"), std::string::npos) << m_captured;
    }
    r.clear();
    ASSERT_EQ(c.GetSecure(m_base + "/to-same-host", r), 0);
    EXPECT_NE(r.find("QVO-AccessToken:secret-token"), std::string::npos) << r;
    r.clear();
    ASSERT_EQ(c.PostSecure(m_base + "/see-other", "body", r), 0);
    EXPECT_EQ(r.rfind("GET\n", 0), 0u); // 303: the body is not sent again
    r.clear();
    EXPECT_EQ(c.GetSecure(m_base + "/loop", r), CURLE_TOO_MANY_REDIRECTS);
}

TEST(HttpOffline, NothingListening)
{
    // A port that was just free: the connection is refused at once.
    suite::UniqueFd fd(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd.Get(), reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
    socklen_t len = sizeof(addr);
    ::getsockname(fd.Get(), reinterpret_cast<sockaddr *>(&addr), &len);
    int port = ntohs(addr.sin_port);
    fd.Reset();
    CCurlClient c;
    std::string r;
    EXPECT_EQ(c.GetSecure("http://127.0.0.1:" + std::to_string(port) + "/", r), CURLE_COULDNT_CONNECT);
    EXPECT_EQ(c.GetSecure("ftp://127.0.0.1/", r), CURLE_UNSUPPORTED_PROTOCOL);
}
