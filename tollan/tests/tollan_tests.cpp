// The upload plug-in against a real S3-compatible server on 127.0.0.1 over TLS.
#include "tollan/Tollan.h"

#include "objstore/HttpTransport.h"

#include "S3ServerTest.h"
#include "suite/testing/SpinUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

using objstore_test::S3ServerTest;
using objstore_test::TestS3Server;

namespace {

// Returns the raw, still percent-encoded value of a query parameter, or an empty string when it is
// absent; the name must follow a "?" or "&", so "Date=" cannot match inside "X-Amz-Date=".
std::string QueryValue(const std::string &url, const std::string &name)
{
    const std::string key = name + "=";
    size_t at = url.find("?" + key);
    if (at == std::string::npos)
        at = url.find("&" + key);
    if (at == std::string::npos)
        return std::string();
    // Skips the separator and "name=": for "&X-Amz-Expires=604800" the value starts 15 characters
    // after the "&".
    at += key.size() + 1;
    size_t end = url.find('&', at);
    return url.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// Reads an X-Amz-Date stamp (basic ISO 8601 form, UTC, "Z" suffix) as seconds since the epoch,
// through timegm so the local time zone plays no part; 0 when the text does not match.
std::time_t ParseAmzDate(const std::string &text)
{
    std::tm tm{};
    if (!strptime(text.c_str(), "%Y%m%dT%H%M%SZ", &tm))
        return 0;
    return timegm(&tm);
}

// Records what the task callback saw: the object key and the user pointer, behind a mutex because
// the callback may run off the test thread.
struct Calls {
    std::mutex mutex;
    std::vector<std::pair<std::string, void *>> seen;
};

// Task callback; pUser is the Calls itself, stored again so the test can check it comes back
// unchanged.
void RecordCall(const std::string &key, void *user)
{
    auto *calls = static_cast<Calls *>(user);
    std::lock_guard<std::mutex> lock(calls->mutex);
    calls->seen.emplace_back(key, user);
}

class TollanTest : public S3ServerTest {
protected:
    // One server for the whole suite with only the bucket "pics"; "missing-bucket" never exists,
    // which the failure cases rely on.
    static void SetUpTestSuite() { StartServer({"pics"}); }

    void SetUpWithServer() override
    {
        WritePicture("capture.jpg", 5000, '\x42');
        m_endpoint = "https://" + s_server->Endpoint();
    }

    // Settings belong to each Tollan's implementation, so every client a test makes must be
    // pointed at the server's CA; the 5 s bounds keep the failing cases short.
    void Trust(Tollan &t)
    {
        TollanSettings settings = t.GetSettings();
        settings.caFile = s_server->CaFile();
        settings.connectTimeoutMs = 5000;
        settings.requestTimeoutMs = 5000;
        t.SetSettings(settings);
    }

    tagHandle Task(const std::string &bucket, const std::string &key, Calls *calls)
    {
        tagHandle task;
        task.pfnCallback = &RecordCall;
        task.pUser = calls;
        task.strAccessKeyId = TestS3Server::kAccessKey;
        task.strSecretKey = TestS3Server::kSecret;
        task.strSessionToken = "token";
        task.strEndpoint = m_endpoint;
        task.strBucket = bucket;
        task.strLocalFile = m_picture;
        task.strObjectKey = key;
        return task;
    }

    // Polls PopTask until it yields a finished task or ms milliseconds pass.
    static bool PopWithin(Tollan &t, tagHandle &out, int ms)
    {
        return suite::SpinUntil([&] { return t.PopTask(out); }, ms);
    }

    std::string Fetch(const std::string &url)
    {
        objstore::HttpOptions options;
        options.caFile = s_server->CaFile();
        objstore::HttpResponse r = objstore::HttpTransport::Get(url, {}, options);
        // Any failure becomes a "status ..." text, which never equals the picture bytes, so a
        // mismatch shows the reason.
        return r.transferOk && r.status == 200 ? r.body : "status " + std::to_string(r.status) + " " + r.error;
    }

    std::string m_endpoint;
};

} // namespace

TEST_F(TollanTest, UploadsAndReturnsAWeekLongPresignedUrl)
{
    // Checks the variable set by the first Tollan constructor; 604800 s is seven days, the expiry
    // under the untouched settings.
    EXPECT_STREQ(std::getenv("AWS_EC2_METADATA_DISABLED"), "true");
    Trust(g_s3);
    EXPECT_EQ(g_s3.GetSettings().region, "us-west-2");
    std::string url;
    // Captured so the test can check that neither the signature nor the session token is printed.
    testing::internal::CaptureStdout();
    const std::time_t before = std::time(nullptr);
    const bool ok = g_s3.UploadFile(TestS3Server::kAccessKey, TestS3Server::kSecret, "sts-token", m_endpoint, "pics",
                                    m_picture, "S1_3/capture", url);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok);

    EXPECT_EQ(url.rfind(m_endpoint + "/pics/S1_3/capture?", 0), 0u) << "path-style https URL";
    EXPECT_EQ(QueryValue(url, "X-Amz-Expires"), "604800");
    EXPECT_EQ(QueryValue(url, "X-Amz-SignedHeaders"), "host");
    // The credential scope's slashes arrive percent-encoded as %2F.
    EXPECT_NE(QueryValue(url, "X-Amz-Credential").find("%2Fus-west-2%2Fs3%2Faws4_request"), std::string::npos);
    EXPECT_EQ(QueryValue(url, "X-Amz-Security-Token"), "sts-token");
    const std::time_t signedAt = ParseAmzDate(QueryValue(url, "X-Amz-Date"));
    // The signing time must fall within the call, give or take a second for the whole-second
    // clock.
    EXPECT_GE(signedAt, before - 1);
    EXPECT_LE(signedAt, std::time(nullptr) + 1);

    EXPECT_EQ(Fetch(url), m_bytes);
    EXPECT_EQ(printed.find("X-Amz-Signature"), std::string::npos);
    EXPECT_EQ(printed.find("sts-token"), std::string::npos);
}

TEST_F(TollanTest, FailedUploadLeavesTheUrlAsItWas)
{
    Tollan t;
    Trust(t);
    // Each case must fail on the same client and leave the output URL untouched: a missing bucket,
    // a key that climbs out with "..", an endpoint with a path, and a port with no listener.
    struct Case {
        const char *name;
        std::string endpoint;
        std::string bucket;
        std::string key;
    } cases[] = {
        {"wrong bucket", m_endpoint, "missing-bucket", "a/b"},
        {"outside key", m_endpoint, "pics", "a/../../b"},
        {"bad endpoint", "https://127.0.0.1:1/x/y", "pics", "a/b"},
        {"nothing listening", "https://127.0.0.1:1", "pics", "a/b"},
    };
    for (const auto &c : cases) {
        std::string url = "unchanged";
        EXPECT_FALSE(t.UploadFile(TestS3Server::kAccessKey, TestS3Server::kSecret, "tok", c.endpoint, c.bucket,
                                  m_picture, c.key, url))
            << c.name;
        EXPECT_EQ(url, "unchanged") << c.name;
    }
}

TEST_F(TollanTest, RegionIsASetting)
{
    Tollan t;
    Trust(t);
    TollanSettings settings = t.GetSettings();
    settings.region = "eu-central-1";
    settings.presignExpirySeconds = 3600;
    t.SetSettings(settings);
    std::string url;
    ASSERT_TRUE(t.UploadFile(TestS3Server::kAccessKey, TestS3Server::kSecret, "", m_endpoint, "pics", m_picture,
                             "region/check", url));
    EXPECT_NE(QueryValue(url, "X-Amz-Credential").find("%2Feu-central-1%2F"), std::string::npos);
    EXPECT_EQ(QueryValue(url, "X-Amz-Expires"), "3600");
    // An empty session token leaves X-Amz-Security-Token absent or empty; QueryValue cannot tell
    // these apart.
    EXPECT_EQ(QueryValue(url, "X-Amz-Security-Token"), "");
}

TEST_F(TollanTest, QueuedUploadsRunOnTheWorkerInOrder)
{
    Tollan t;
    Trust(t);
    Calls calls;
    tagHandle empty;
    // An empty queue returns false and leaves the task as constructed.
    EXPECT_FALSE(t.PopTask(empty));
    EXPECT_EQ(empty.pfnCallback, nullptr);
    EXPECT_TRUE(empty.strObjectKey.empty());

    EXPECT_TRUE(t.UploadFile(Task("pics", "queued/one", &calls)));
    // The second task targets a missing bucket: it is still popped, in order, but with no URL and
    // no callback.
    EXPECT_TRUE(t.UploadFile(Task("missing-bucket", "queued/two", &calls)));

    tagHandle first, second;
    ASSERT_TRUE(PopWithin(t, first, 20000));
    ASSERT_TRUE(PopWithin(t, second, 20000));
    EXPECT_EQ(first.strObjectKey, "queued/one");
    EXPECT_EQ(Fetch(first.strPresignedUrl), m_bytes);
    EXPECT_EQ(second.strObjectKey, "queued/two");
    EXPECT_TRUE(second.strPresignedUrl.empty()) << "no URL for a failed put";

    std::lock_guard<std::mutex> lock(calls.mutex);
    ASSERT_EQ(calls.seen.size(), 1u) << "the callback runs for the stored upload only";
    EXPECT_EQ(calls.seen[0].first, "queued/one");
    EXPECT_EQ(calls.seen[0].second, &calls);
}

TEST_F(TollanTest, ShutdownEndsTheWorkerAndALaterCallSetsUpAgain)
{
    Tollan t;
    Trust(t);
    Calls calls;
    // Forty tasks so that many are still queued when Shutdown runs; it must not wait for them.
    for (int i = 0; i < 40; ++i)
        t.UploadFile(Task("pics", "burst/" + std::to_string(i), &calls));
    auto start = std::chrono::steady_clock::now();
    t.Shutdown(); // must not wait for the queue, only for a running upload
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

    // Shutdown cleared the implementation, so Init makes a new one; Trust is repeated because the
    // old settings went with the old one.
    ASSERT_TRUE(t.Init());
    Trust(t);
    std::string url;
    EXPECT_TRUE(t.UploadFile(TestS3Server::kAccessKey, TestS3Server::kSecret, "tok", m_endpoint, "pics", m_picture,
                             "after/restart", url));
}
