// The snapshot upload against a local object-storage server over TLS.
#include "EngineTestEnv.h"
#include "OssUpload.h"

#include "objstore/HttpTransport.h"
#include "objstore/OssApi.h"
#include "stCaptureParam.h"
#include "suite/testing/LogCapture.h"
#include "tressic/Tressic.h"

#include "S3ServerTest.h"

#include <QDir>
#include <gtest/gtest.h>

#include <mutex>

using objstore_test::S3ServerTest;
using objstore_test::TestS3Server;

namespace {

const char kDomain[] = "https://pictures.example";

class UploadTest : public S3ServerTest {
protected:
    // When s_missing is not empty, nothing else is set up, and TearDownTestSuite checks the same
    // condition to skip its cleanup.
    static void SetUpTestSuite()
    {
        StartServer({"shots"});
        if (!s_missing.empty())
            return;
        // As the main window does once for the process.
        ASSERT_EQ(aos_http_io_initialize(nullptr, 0), AOSE_OK);
        // The CA file is only taken when the server started without error; otherwise s_caFile
        // stays empty.
        if (s_startError.empty())
            s_caFile = s_server->CaFile();
        // Stores a pointer into the static string, so s_caFile must stay unchanged until teardown
        // sets the option back to nullptr.
        aos_default_http_request_options->ca_file = s_caFile.c_str();
    }
    static void TearDownTestSuite()
    {
        if (!s_missing.empty())
            return;
        // Cleared before the server goes away and the HTTP layer is shut down, so the global
        // options never point at a CA file that no longer applies.
        aos_default_http_request_options->ca_file = nullptr;
        s_server.reset();
        aos_http_io_deinitialize();
    }
    void SetUpWithServer() override { SetCapture("shots"); }
    // Restores a default capture parameter, so later tests do not inherit the test bucket or keys.
    void TearDown() override { CPublicConfig::GetInstance()->SetCaptureParam(stCaptureParam()); }

    // The object prefix "p/", serial "S1" and channel 3 together give the key prefix "p/S1_3/"
    // that the tests expect.
    static void SetCapture(const QString &bucket)
    {
        stCaptureParam param;
        param.accessKeyId = TestS3Server::kAccessKey;
        param.accessKeySecret = TestS3Server::kSecret;
        param.securityToken = "sts-token-value";
        param.bucket = bucket;
        param.object = "p/";
        param.endpoint = QString::fromStdString(s_server->Endpoint());
        param.domain = kDomain;
        param.deviceSerial = "S1";
        param.channelNo = 3;
        CPublicConfig::GetInstance()->SetCaptureParam(param);
    }
    // Reads the object straight from the server; a transport failure or any status other than 200
    // yields an empty string, so the comparison fails.
    std::string Stored(const std::string &key) const
    {
        objstore::HttpOptions options;
        options.caFile = s_caFile;
        const objstore::HttpResponse got =
            objstore::HttpTransport::Get("https://" + s_server->Endpoint() + "/shots/" + key, {}, options);
        return got.transferOk && got.status == 200 ? got.body : std::string();
    }

    static inline std::string s_caFile;
};

TEST_F(UploadTest, UploadsUnderTheCaptureKeyAndFillsTheUrl)
{
    // The stored key drops the extension: "x.jpg" is stored as "p/S1_3/x".
    const std::string path = WritePicture("x.jpg", 3000, '\x41');
    QString url;
    ASSERT_TRUE(UploadPictureToOSS(QString::fromStdString(path), url));
    EXPECT_EQ(QString(kDomain) + "/p/S1_3/x", url);
    EXPECT_EQ(m_bytes, Stored("p/S1_3/x"));
}

TEST_F(UploadTest, BackslashesAndDotsInTheName)
{
    const std::string path = WritePicture("a.b.jpg", 1000, '\x42');
    QString url;
    // With backslash separators and "a.b.jpg", the key is still built from the name cut at its
    // first dot, giving "a".
    ASSERT_TRUE(UploadPictureToOSS(QString::fromStdString(path).replace('/', '\\'), url));
    EXPECT_EQ(QString(kDomain) + "/p/S1_3/a", url);
    EXPECT_EQ(m_bytes, Stored("p/S1_3/a"));
}

TEST_F(UploadTest, RefusedPutFailsButFillsTheUrlAndLogsNoSecret)
{
    suite::LogCapture log;
    SetCapture("no-such-bucket");
    const std::string path = WritePicture("y.jpg", 500, '\x43');
    QString url = "before";
    EXPECT_FALSE(UploadPictureToOSS(QString::fromStdString(path), url));
    // Stops capturing before the checks, so only lines from the failed upload are searched.
    log.Stop();
    EXPECT_EQ(QString(kDomain) + "/p/S1_3/y", url);
    EXPECT_TRUE(log.Contains("no-such-bucket"));
    EXPECT_FALSE(log.Contains("sts-token-value"));
    EXPECT_FALSE(log.Contains(TestS3Server::kSecret));
    // A file that is not there gets a local failure status: the URL still follows.
    url.clear();
    SetCapture("shots");
    // A file that does not exist also fails, yet the URL is still filled from its name "z".
    EXPECT_FALSE(UploadPictureToOSS("/nonexistent/z.jpg", url));
    EXPECT_EQ(QString(kDomain) + "/p/S1_3/z", url);
}

} // namespace
