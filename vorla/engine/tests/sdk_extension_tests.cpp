// The simulated cloud's capture and HTTP pass-through, through the wrapper.
#include "CTesmarWapper.h"
#include "EngineTestEnv.h"
#include "TestPki.h"
#include "TestTools.h"

#include "halvane/HalvaneFaults.h"
#include "halvane/HalvaneSettings.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

namespace {

// Incremented by the data callback while the test polls it through SpinUntil; atomic so both sides
// can use it without a lock.
std::atomic<int> g_blocks{0};

// Data callback that ignores the block's contents and only counts it, returning 0 for every block.
int CountBlocks(int, const char *, int, void *)
{
    ++g_blocks;
    return 0;
}

// Message callback for the session allocation; it drops every message.
void NoMessages(const char *, int, int, const char *, void *) {}

TEST(TesmarExtensions, CaptureWritesTheShownPictureOfAPlayingSession)
{
    ASSERT_EQ(0, CTesmarWapper::Tesmar_InitLib_SDK("a", "b", "c"));
    CTesmarWapper wrapper;
    ASSERT_EQ(0, wrapper.Tesmar_SetAccessToken_SDK("token"));
    ASSERT_EQ(0, wrapper.Tesmar_AllocSessionEx_SDK(&NoMessages, nullptr));
    ASSERT_EQ(0, wrapper.Tesmar_SetDataCallBack_SDK(&CountBlocks, nullptr));
    QTemporaryDir dir;
    const std::string path = dir.filePath("capture.jpg").toStdString();
    // Before any real play has started, capture is refused with HALVANE_ERR_NOT_PLAYING.
    EXPECT_EQ(HALVANE_ERR_NOT_PLAYING, wrapper.Tesmar_CapturePicture_SDK(path));
    // Sets channel 1 of ENG00000001 to level 1; the last line sets it back to 0 so the level does
    // not carry over to other tests on the same channel.
    ASSERT_EQ(0, Tesmar_SetVideoLevel("ENG00000001", 1, 1));
    // Reset just before the play starts, so only blocks of this session are counted.
    g_blocks = 0;
    ASSERT_EQ(0, wrapper.Tesmar_StartRealPlayEx_SDK(0, "ENG00000001", 1, ""));
    // More than five blocks must arrive before capturing, so the capture runs on a session that is
    // actually delivering stream data.
    ASSERT_TRUE(SpinUntil([] { return g_blocks > 5; }));
    ASSERT_EQ(0, wrapper.Tesmar_CapturePicture_SDK(path));
    const QImage picture(QString::fromStdString(path), "JPG");
    EXPECT_EQ(QSize(480, 270), picture.size());
    EXPECT_EQ(0, wrapper.Tesmar_StopRealPlayEx_SDK());
    EXPECT_EQ(HALVANE_ERR_NOT_PLAYING, wrapper.Tesmar_CapturePicture_SDK(path));
    // The callback is detached before the session is freed, so nothing calls CountBlocks
    // afterwards.
    wrapper.Tesmar_SetDataCallBack_SDK(nullptr, nullptr);
    EXPECT_EQ(0, wrapper.Tesmar_FreeSession_SDK());
    ASSERT_EQ(0, Tesmar_SetVideoLevel("ENG00000001", 1, 0));
}

// Runs a TLS server on loopback with the certificate and key that TestPki made under the given
// name. Its single POST /api route echoes back "answer:<X-Test header>:<body>".
class HttpsServer {
public:
    HttpsServer(const TestPki &pki, const std::string &name)
        : m_server(pki.Path(name + ".pem").c_str(), pki.Path(name + ".key").c_str())
    {
        m_server.Post("/api", [](const httplib::Request &req, httplib::Response &res) {
            res.set_content("answer:" + req.get_header_value("X-Test") + ":" + req.body, "text/plain");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        // Listens on its own thread; the constructor waits until the server is running, so Url()
        // can be used as soon as the object exists.
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        SpinUntil([this] { return m_server.is_running(); });
    }
    // stop() must come first, or listen_after_bind would not return and join would block forever.
    ~HttpsServer()
    {
        m_server.stop();
        m_thread.join();
    }
    std::string Url() const { return "https://127.0.0.1:" + std::to_string(m_port) + "/api"; }

private:
    httplib::SSLServer m_server;
    std::thread m_thread;
    int m_port = 0;
};

TEST(TesmarExtensions, HttpSendAnswersTheBodyAndRefusesAnUnknownCa)
{
    TestPki pki;
    ASSERT_TRUE(pki.Make());
    // Points the HTTP client at the test CA. The last line resets it to empty so later tests do
    // not inherit it.
    halvane::SetHttpCaFile(pki.Path("ca.pem"));
    {
        HttpsServer server(pki, "server");
        std::string answer = "untouched";
        // Headers are passed as raw CRLF-terminated lines; the answer shows that both header 7 and
        // the body reached the server.
        ASSERT_EQ(0, CTesmarWapper::Tesmar_HttpSendWithWait_SDK(server.Url(), "X-Test: 7\r\n", "{\"a\":1}", answer));
        EXPECT_EQ("answer:7:{\"a\":1}", answer);
    }
    {
        HttpsServer stranger(pki, "stranger");
        std::string answer = "untouched";
        // Against the "stranger" pair the call must return a negative code and leave the answer
        // string as it was.
        EXPECT_LT(CTesmarWapper::Tesmar_HttpSendWithWait_SDK(stranger.Url(), "", "x", answer), 0);
        EXPECT_EQ("untouched", answer);
    }
    halvane::SetHttpCaFile("");
}

} // namespace
