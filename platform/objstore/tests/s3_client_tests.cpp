// The S3 client against a real S3-compatible server on 127.0.0.1 over TLS.
#include "objstore/HttpTransport.h"
#include "objstore/S3Client.h"

#include "S3ServerTest.h"

#include <gtest/gtest.h>

#include <memory>

using objstore_test::S3ServerTest;
using objstore_test::TestS3Server;

namespace {

class S3ClientTest : public S3ServerTest {
protected:
    // "*.localhost" reaches the loopback address: the bucket's own host name
    // is "pics.s3.localhost", which the server takes for bucket "pics".
    static void SetUpTestSuite() { StartServer({"pics"}, {"s3.localhost", "pics.s3.localhost"}); }

    void SetUpWithServer() override { WritePicture("picture.jpg", 3000, '\x5a'); }

    objstore::S3ClientSettings Settings() const
    {
        objstore::S3ClientSettings settings;
        settings.endpoint = s_server->Endpoint();
        settings.caFile = s_server->CaFile();
        settings.connectTimeoutMs = 5000;
        settings.requestTimeoutMs = 5000;
        return settings;
    }

    static objstore::S3Credentials Keys() { return {TestS3Server::kAccessKey, TestS3Server::kSecret, "session-token"}; }
};

} // namespace

TEST_F(S3ClientTest, PutsAPictureAndReadsItBackThroughThePresignedUrl)
{
    objstore::S3Client client(Keys(), Settings());
    objstore::S3Result put = client.PutObjectFromFile("pics", "cam/S1_3/shot", m_picture);
    ASSERT_TRUE(put.ok) << put.httpStatus << " " << put.errorName << " " << put.errorMessage;
    EXPECT_EQ(put.httpStatus, 200);
    EXPECT_FALSE(put.etag.empty());

    const std::string url = client.GeneratePresignedUrl("pics", "cam/S1_3/shot", "GET", 604800);
    ASSERT_FALSE(url.empty());
    objstore::HttpOptions options;
    options.caFile = s_server->CaFile();
    objstore::HttpResponse got = objstore::HttpTransport::Get(url, {}, options);
    ASSERT_TRUE(got.transferOk) << got.error;
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, m_bytes);

    // The same link signed with another secret is refused.
    objstore::S3Client forger({TestS3Server::kAccessKey, "not-the-secret", ""}, Settings());
    const std::string forged = forger.GeneratePresignedUrl("pics", "cam/S1_3/shot", "GET", 604800);
    objstore::HttpResponse refused = objstore::HttpTransport::Get(forged, {}, options);
    ASSERT_TRUE(refused.transferOk) << refused.error;
    EXPECT_EQ(refused.status, 403);
    EXPECT_NE(refused.body, m_bytes);
}

TEST_F(S3ClientTest, VirtualHostedPutLandsInTheBucketAndThePresignedUrlOnItsHost)
{
    const std::string port = std::to_string(s_server->Port());
    struct Case {
        const char *name;
        std::string endpoint;
    } cases[] = {
        {"bucket put into the host", "s3.localhost:" + port},
        {"endpoint that is the bucket's host", "https://pics.s3.localhost:" + port},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        objstore::S3ClientSettings settings = Settings();
        settings.endpoint = c.endpoint;
        settings.pathStyle = false;
        objstore::S3Client client(Keys(), settings);
        const std::string key = std::string("vhost/") + (c.endpoint[0] == 'h' ? "b" : "a") + ".jpg";
        objstore::S3Result put = client.PutObjectFromFile("pics", key, m_picture);
        ASSERT_TRUE(put.ok) << put.httpStatus << " " << put.errorName << " " << put.errorMessage;

        const std::string url = client.GeneratePresignedUrl("pics", key, "GET", 3600);
        ASSERT_EQ(url.rfind("https://pics.s3.localhost:" + port + "/" + key + "?", 0), 0u) << url;
        objstore::HttpOptions options;
        options.caFile = s_server->CaFile();
        EXPECT_EQ(m_bytes, objstore::HttpTransport::Get(url, {}, options).body);
        // The object is "<key>" of bucket "pics", not "pics/<key>" of some other bucket.
        const objstore::HttpResponse stored =
            objstore::HttpTransport::Get("https://" + s_server->Endpoint() + "/pics/" + key, {}, options);
        EXPECT_EQ(200, stored.status);
        EXPECT_EQ(m_bytes, stored.body);
    }
}

TEST_F(S3ClientTest, FailuresAreReportedAsFailures)
{
    struct Case {
        const char *name;
        objstore::S3Credentials keys;
        std::string bucket;
        std::string key;
        bool missingFile;
        long status;
        const char *errorName;
    } cases[] = {
        {"wrong bucket", Keys(), "no-such-bucket", "a.jpg", false, 404, "NoSuchBucket"},
        {"unknown key id", {"NOBODY", "x", ""}, "pics", "a.jpg", false, 403, "InvalidAccessKeyId"},
        {"wrong secret",
         {TestS3Server::kAccessKey, "not-the-secret", ""},
         "pics",
         "a.jpg",
         false,
         403,
         "SignatureDoesNotMatch"},
        {"dot-dot key", Keys(), "pics", "../a.jpg", false, 0, "InvalidObjectName"},
        {"slash in bucket", Keys(), "pics/..", "a.jpg", false, 0, "InvalidBucketName"},
        {"missing file", Keys(), "pics", "a.jpg", true, 0, "OpenFileError"},
    };
    for (const auto &c : cases) {
        objstore::S3Client client(c.keys, Settings());
        objstore::S3Result r =
            client.PutObjectFromFile(c.bucket, c.key, c.missingFile ? m_picture + ".missing" : m_picture);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.httpStatus, c.status) << c.name;
        EXPECT_EQ(r.errorName, c.errorName) << c.name;
    }
}

TEST_F(S3ClientTest, PeersAndHostNamesAreVerified)
{
    struct Case {
        const char *name;
        std::string endpoint;
        std::string caFile;
        bool ok;
    } cases[] = {
        {"test CA trusted", s_server->Endpoint(), s_server->CaFile(), true},
        {"http endpoint still goes over https", "http://" + s_server->Endpoint(), s_server->CaFile(), true},
        {"system store does not know the test CA", s_server->Endpoint(), "", false},
        {"name not in the certificate", "localhost:" + std::to_string(s_server->Port()), s_server->CaFile(), false},
    };
    for (const auto &c : cases) {
        objstore::S3ClientSettings settings = Settings();
        settings.endpoint = c.endpoint;
        settings.caFile = c.caFile;
        objstore::S3Client client(Keys(), settings);
        objstore::S3Result r = client.PutObjectFromFile("pics", "tls/check", m_picture);
        EXPECT_EQ(r.ok, c.ok) << c.name << ": " << r.errorName << " " << r.errorMessage;
    }

    objstore::HttpResponse plain =
        objstore::HttpTransport::Get("http://" + s_server->Endpoint() + "/pics/tls/check", {}, objstore::HttpOptions());
    EXPECT_FALSE(plain.transferOk);
}
