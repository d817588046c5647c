// Web capture and snapshot upload of a play window to a local object-storage
// server over TLS: OSS and S3 ("ws"), with the settings the program uses.
#include "SingleWindowFixture.h"

#include "objstore/HttpTransport.h"
#include "objstore/OssApi.h"
#include "stCaptureParam.h"
#include "tollan/Tollan.h"
#include "suite/testing/LogCapture.h"
#include "tressic/Tressic.h"

#include "TestS3Server.h"

#include <QDir>
#include <QImage>
#include <QUrl>

#include <mutex>

using objstore_test::TestS3Server;

namespace {

// The uploaded picture's address must start with this domain.
const char kDomain[] = "https://pictures.example";

class CaptureUploadTest : public PlayWindowFixture {
protected:
    // Runs once for the suite: checks the tools, starts the server with bucket "shots" under the
    // three host names, starts the OSS HTTP layer, and points both the OSS layer and the S3 client
    // at the server's CA, keeping the previous S3 settings.
    static void SetUpTestSuite()
    {
        s_missing = TestS3Server::MissingTools();
        // With tools missing no server is made, and SetUp then skips or fails each test.
        if (!s_missing.empty())
            return;
        s_server = new TestS3Server;
        // "*.localhost" reaches the loopback address; the server takes
        // "shots.s3.localhost" for bucket "shots".
        if (!s_server->Start({"shots"}, s_startError, {"localhost", "s3.localhost", "shots.s3.localhost"}))
            return;
        ASSERT_EQ(aos_http_io_initialize(nullptr, 0), AOSE_OK);
        s_caFile = s_server->CaFile();
        // The request options keep the pointer to s_caFile's characters, so s_caFile must not
        // change until TearDownTestSuite clears that pointer.
        aos_default_http_request_options->ca_file = s_caFile.c_str();
        TollanSettings settings = g_s3.GetSettings();
        s_tollanBefore = settings;
        settings.caFile = s_caFile;
        g_s3.SetSettings(settings);
    }
    static void TearDownTestSuite()
    {
        // A null server means the tools were missing and setup returned before setting anything
        // up.
        if (!s_server)
            return;
        g_s3.SetSettings(s_tollanBefore);
        aos_default_http_request_options->ca_file = nullptr;
        aos_http_io_deinitialize();
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override
    {
        // Skips only when the tools are missing and the run is set to leave this suite out;
        // otherwise a missing tool fails the test.
        if (!s_missing.empty() && TestS3Server::LeftOut())
            GTEST_SKIP() << "left out (SUITE_WITHOUT_S3_SERVER=1): needs the S3 test server: " << s_missing;
        ASSERT_TRUE(s_missing.empty()) << "needs the S3 test server: " << s_missing;
        ASSERT_TRUE(s_startError.empty()) << s_startError;
        PlayWindowFixture::SetUp();
    }
    void TearDown() override
    {
        // When SetUp stopped before the fixture's own SetUp there is no operator, and nothing to
        // reset.
        if (!m_oper)
            return;
        // Puts back an empty capture configuration, so later tests do not upload.
        CPublicConfig::GetInstance()->SetCaptureParam(stCaptureParam());
        PlayWindowFixture::TearDown();
    }
    // The tests below pass an empty stsType for OSS and "ws" for S3; the security token has a
    // fixed value that the logs are checked not to contain.
    static void SetCapture(const QString &stsType, const QString &bucket, const QString &endpoint)
    {
        stCaptureParam param;
        param.accessKeyId = TestS3Server::kAccessKey;
        param.accessKeySecret = TestS3Server::kSecret;
        param.securityToken = "sts-token-value";
        param.bucket = bucket;
        param.object = "p/";
        param.stsType = stsType;
        param.endpoint = endpoint;
        param.domain = kDomain;
        CPublicConfig::GetInstance()->SetCaptureParam(param);
    }
    static std::string Fetch(const std::string &url)
    {
        objstore::HttpOptions options;
        options.caFile = s_caFile;
        const objstore::HttpResponse got = objstore::HttpTransport::Get(url, {}, options);
        // Anything other than a completed transfer with status 200 gives an empty string.
        return got.transferOk && got.status == 200 ? got.body : std::string();
    }
    static std::string Stored(const std::string &bucket, const std::string &key)
    {
        // A path-style address, with the bucket as the first part of the path.
        return Fetch("https://" + s_server->Endpoint() + "/" + bucket + "/" + key);
    }
    QStringList TempPictures() const
    {
        return QDir(CNetStreamLogic::PrivateTempDir()).entryList({"*.jpg"}, QDir::Files);
    }

    static inline std::string s_missing;
    static inline std::string s_startError;
    static inline std::string s_caFile;
    static inline TestS3Server *s_server = nullptr;
    static inline TollanSettings s_tollanBefore;
};

TEST_F(CaptureUploadTest, OssUploadGivesTheDomainAddress)
{
    ASSERT_TRUE(Play());
    SetCapture("", "shots", QString::fromStdString(s_server->Endpoint()));
    m_oper->StartCapture(CAPTURE_WEB_UPLOAD, 0);
    const QString url = WaitFor(PLAYRESULT_UPLOAD_DONE).stFileInfo.strText;
    // Expected object prefix: domain, then the configured object "p/", then the device serial and
    // channel.
    const QString prefix = QString(kDomain) + "/p/ENG00000001_1/";
    ASSERT_TRUE(url.startsWith(prefix)) << url.toStdString();
    // Dropping the domain and its slash leaves the object key, which is read back from the server
    // directly.
    const std::string stored = Stored("shots", url.mid(QString(kDomain).size() + 1).toStdString());
    EXPECT_FALSE(QImage::fromData(reinterpret_cast<const uchar *>(stored.data()), int(stored.size()), "JPG").isNull());
    // The web capture names the object after the window's channel.
    EXPECT_EQ("ENG00000001", CPublicConfig::GetInstance()->GetCaptureDeviceSerial().toStdString());
    EXPECT_TRUE(TempPictures().isEmpty());

    // The snapshot upload goes the same way and reports 37.
    m_oper->StartCapture(CAPTURE_UPLOAD, 0);
    // The snapshot upload's object name starts with "snap" under the same prefix.
    EXPECT_TRUE(WaitFor(PLAYRESULT_AUTO_CAPTURE_DONE).stFileInfo.strText.startsWith(prefix + "snap"));
    EXPECT_TRUE(TempPictures().isEmpty());
}

TEST_F(CaptureUploadTest, S3UploadGivesAPresignedUrlThatFetchesThePicture)
{
    ASSERT_TRUE(Play());
    suite::LogCapture log;
    // The S3 endpoint is the s3.localhost host on the server's port.
    SetCapture("ws", "shots", QString("https://s3.localhost:%1").arg(s_server->Port()));
    m_oper->StartCapture(CAPTURE_WEB_UPLOAD, 0);
    const QString url = WaitFor(PLAYRESULT_UPLOAD_DONE).stFileInfo.strText;
    log.Stop();
    // Virtual-hosted: the bucket's own host, the bucket not again in the
    // path, and the object is "p/<name>" of bucket "shots".
    const QUrl presigned(url);
    EXPECT_EQ("shots.s3.localhost", presigned.host().toStdString());
    EXPECT_EQ(s_server->Port(), presigned.port());
    const QString path = presigned.path();
    ASSERT_TRUE(path.startsWith("/p/")) << url.toStdString();
    const std::string picture = Fetch(url.toStdString());
    EXPECT_FALSE(
        QImage::fromData(reinterpret_cast<const uchar *>(picture.data()), int(picture.size()), "JPG").isNull());
    // The presigned path without its leading slash is the object key in bucket "shots".
    EXPECT_EQ(picture, Stored("shots", path.mid(1).toStdString()));
    // Neither the token nor the request signature may show up in the log taken during the upload.
    EXPECT_FALSE(log.Contains("sts-token-value"));
    EXPECT_FALSE(log.Contains("X-Amz-Signature"));
    EXPECT_TRUE(TempPictures().isEmpty());
}

TEST_F(CaptureUploadTest, FailedUploadsAreReported)
{
    ASSERT_TRUE(Play());
    // A bucket the server does not have makes both the OSS web upload and the snapshot upload
    // fail, and then the S3 upload; the S3 failure is the second UPLOAD_FAILED.
    SetCapture("", "no-such-bucket", QString::fromStdString(s_server->Endpoint()));
    m_oper->StartCapture(CAPTURE_WEB_UPLOAD, 0);
    WaitFor(PLAYRESULT_UPLOAD_FAILED);
    m_oper->StartCapture(CAPTURE_UPLOAD, 0);
    WaitFor(PLAYRESULT_AUTO_CAPTURE_FAILED);
    SetCapture("ws", "no-such-bucket", QString("https://localhost:%1").arg(s_server->Port()));
    m_oper->StartCapture(CAPTURE_WEB_UPLOAD, 0);
    WaitFor(PLAYRESULT_UPLOAD_FAILED, 2);
    EXPECT_TRUE(TempPictures().isEmpty());
}

} // namespace
