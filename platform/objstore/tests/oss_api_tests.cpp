// The OSS-dialect client, called as the picture upload calls it, against the
// test server (whose front checks the OSS signature and security token).
#include "objstore/HttpTransport.h"
#include "objstore/OssApi.h"

#include "S3ServerTest.h"

#include <gtest/gtest.h>

#include <memory>

using objstore_test::S3ServerTest;
using objstore_test::TestS3Server;

namespace {

class OssApiTest : public S3ServerTest {
protected:
    static void SetUpTestSuite()
    {
        StartServer({"shots"});
        if (!s_missing.empty())
            return;
        ASSERT_EQ(aos_http_io_initialize(nullptr, 0), AOSE_OK);
        if (s_startError.empty())
            s_caFile = s_server->CaFile();
        aos_default_http_request_options->ca_file = s_caFile.c_str();
    }
    static void TearDownTestSuite()
    {
        if (!s_missing.empty())
            return;
        aos_default_http_request_options->ca_file = nullptr;
        s_server.reset();
        aos_http_io_deinitialize();
    }

    void SetUpWithServer() override
    {
        WritePicture("snap.jpg", 2000, '\x33');
        m_endpoint = s_server->Endpoint();
    }

    struct Outcome {
        int code = 0;
        bool ok = false;
        std::string errorCode;
        std::string requestId;
        std::string etag;
        bool gotStatus = false;
    };

    // The sequence of calls the picture upload makes.
    Outcome Put(const std::string &bucket, const std::string &key, const std::string &secret, const std::string &file)
    {
        Outcome out;
        aos_pool_t *pool = nullptr;
        EXPECT_EQ(aos_pool_create(&pool, nullptr), AOSE_OK);
        oss_request_options_t *options = oss_request_options_create(pool);
        options->config = oss_config_create(options->pool);
        aos_str_set(&options->config->endpoint, m_endpoint.c_str());
        aos_str_set(&options->config->access_key_id, TestS3Server::kAccessKey);
        aos_str_set(&options->config->access_key_secret, secret.c_str());
        aos_str_set(&options->config->sts_token, "sts-token-value");
        options->config->is_cname = 0;
        options->ctl = aos_http_controller_create(options->pool, 0);
        aos_table_t *headers = aos_table_make(options->pool, 1);
        apr_table_set(headers, "Content-Type", "image/jpeg");
        aos_string_t b, o, f;
        aos_str_set(&b, bucket.c_str());
        aos_str_set(&o, key.c_str());
        aos_str_set(&f, file.c_str());
        aos_table_t *respHeaders = nullptr;
        aos_status_t *s = oss_put_object_from_file(options, &b, &o, &f, headers, &respHeaders);
        if (s) {
            out.gotStatus = true;
            out.code = s->code;
            out.ok = aos_status_is_ok(s);
            out.errorCode = s->error_code ? s->error_code : "";
            out.requestId = s->req_id ? s->req_id : "";
            const char *etag = apr_table_get(respHeaders, "ETag");
            out.etag = etag ? etag : "";
        }
        aos_pool_destroy(pool);
        return out;
    }

    static inline std::string s_caFile;
    std::string m_endpoint;
};

} // namespace

TEST_F(OssApiTest, UploadsAPictureWithTemporaryCredentials)
{
    Outcome r = Put("shots", "p/S1_3/x", TestS3Server::kSecret, m_picture);
    ASSERT_TRUE(r.gotStatus);
    EXPECT_TRUE(r.ok) << r.code << " " << r.errorCode;
    EXPECT_EQ(r.code, 200);
    EXPECT_FALSE(r.requestId.empty());
    EXPECT_FALSE(r.etag.empty());

    objstore::HttpOptions options;
    options.caFile = s_caFile;
    objstore::HttpResponse got = objstore::HttpTransport::Get("https://" + m_endpoint + "/shots/p/S1_3/x", {}, options);
    ASSERT_TRUE(got.transferOk) << got.error;
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, m_bytes);
    EXPECT_EQ(got.headers["content-type"], "image/jpeg");
}

TEST_F(OssApiTest, FailuresGiveAStatusThatIsNotOk)
{
    struct Case {
        const char *name;
        std::string bucket;
        std::string key;
        std::string secret;
        bool missingFile;
        int code;
        const char *errorCode;
    } cases[] = {
        {"wrong bucket", "no-such-bucket", "p/x", TestS3Server::kSecret, false, 404, "NoSuchBucket"},
        {"wrong secret", "shots", "p/x", "not-the-secret", false, 403, "SignatureDoesNotMatch"},
        {"dot-dot key", "shots", "p/../x", TestS3Server::kSecret, false, AOSE_INVALID_ARGUMENT, "InvalidObjectName"},
        {"control character", "shots", "p/\x01x", TestS3Server::kSecret, false, AOSE_INVALID_ARGUMENT,
         "InvalidObjectName"},
        {"bad bucket", "sh/ots", "p/x", TestS3Server::kSecret, false, AOSE_INVALID_ARGUMENT, "InvalidBucketName"},
        {"missing file", "shots", "p/x", TestS3Server::kSecret, true, AOSE_OPEN_FILE_ERROR, "OpenFileError"},
    };
    for (const auto &c : cases) {
        Outcome r = Put(c.bucket, c.key, c.secret, c.missingFile ? m_picture + ".gone" : m_picture);
        ASSERT_TRUE(r.gotStatus) << c.name;
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.code, c.code) << c.name;
        EXPECT_EQ(r.errorCode, c.errorCode) << c.name;
    }
}

TEST(OssApi, RecordsAndTablesBehave)
{
    EXPECT_EQ(oss_put_object_from_file(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);

    aos_pool_t *parent = nullptr;
    aos_pool_t *child = nullptr;
    ASSERT_EQ(aos_pool_create(&parent, nullptr), AOSE_OK);
    ASSERT_EQ(aos_pool_create(&child, parent), AOSE_OK);
    aos_table_t *t = aos_table_make(child, 1);
    apr_table_set(t, "Content-Type", "a");
    apr_table_set(t, "content-type", "image/jpeg");
    EXPECT_EQ(aos_table_count(t), 1);
    EXPECT_STREQ(apr_table_get(t, "CONTENT-TYPE"), "image/jpeg");
    EXPECT_EQ(apr_table_get(t, "x"), nullptr);

    aos_status_t s{};
    s.code = 204;
    EXPECT_TRUE(aos_status_is_ok(&s));
    s.code = 403;
    EXPECT_FALSE(aos_status_is_ok(&s));
    s.code = AOSE_CONNECTION_FAILED;
    EXPECT_FALSE(aos_status_is_ok(&s));

    oss_request_options_t *options = oss_request_options_create(child);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->pool, child);
    EXPECT_EQ(options->config, nullptr);
    aos_http_controller_t *ctl = aos_http_controller_create(child, 0);
    EXPECT_EQ(ctl->options, aos_default_http_request_options);
    aos_pool_destroy(parent); // takes the child with it
}
