/*
 * Implements the upload interface with an S3 client per call and an S3Thread worker whose uploader
 * is this object's own UploadFile. The HTTP layer is set up before the worker starts and released
 * only after it has joined. Settings live under m_mutex and each upload reads one snapshot of
 * them. Stop runs once, from the destructor or explicitly.
 */
#include "S3UpClientMgr.h"

#include "objstore/HttpTransport.h"
#include "objstore/S3Client.h"
#include "tressic/Tressic.h"

S3UpClientMgr::S3UpClientMgr()
    : m_worker([this](tagHandle &t) {
          return UploadFile(t.strAccessKeyId, t.strSecretKey, t.strSessionToken, t.strEndpoint, t.strBucket,
                            t.strLocalFile, t.strObjectKey, t.strPresignedUrl);
      })
{
    m_httpReady = objstore::HttpTransport::GlobalInit();
    m_worker.Begin();
}

S3UpClientMgr::~S3UpClientMgr()
{
    Stop();
}

void S3UpClientMgr::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A second Stop, such as the destructor after an explicit one, does nothing.
        if (m_stopped)
            return;
        m_stopped = true;
    }
    m_worker.Finish();
    if (m_httpReady)
        objstore::HttpTransport::GlobalShutdown();
    m_httpReady = false;
}

bool S3UpClientMgr::AddTask(const tagHandle &task)
{
    m_worker.Push(task);
    // Always accepted; a full queue drops its oldest task instead.
    return true;
}

bool S3UpClientMgr::PopTask(tagHandle &task)
{
    return m_worker.PopFinished(task);
}

void S3UpClientMgr::SetSettings(const TollanSettings &settings)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings = settings;
}

TollanSettings S3UpClientMgr::GetSettings()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings;
}

bool S3UpClientMgr::UploadFile(const std::string &accessKeyId, const std::string &secretKey,
                               const std::string &sessionToken, const std::string &endpoint, const std::string &bucket,
                               const std::string &localFile, const std::string &objectKey, std::string &presignedUrl)
{
    // One copy taken up front, so a SetSettings during the upload cannot mix old and new values.
    const TollanSettings settings = GetSettings();
    objstore::S3ClientSettings clientSettings;
    clientSettings.endpoint = endpoint;
    clientSettings.region = settings.region;
    clientSettings.pathStyle = settings.pathStyle;
    clientSettings.caFile = settings.caFile;
    clientSettings.connectTimeoutMs = settings.connectTimeoutMs;
    clientSettings.requestTimeoutMs = settings.requestTimeoutMs;
    // Each call has its own client, so calls from several threads share nothing.
    objstore::S3Client client({accessKeyId, secretKey, sessionToken}, clientSettings);

    const objstore::S3Result put = client.PutObjectFromFile(bucket, objectKey, localFile);
    if (!put.ok) {
        TRESSIC_LOGF(TRESSIC_ERROR, "Tollan", "upload with temporary credentials failed: %s %s", put.errorName.c_str(),
                     put.errorMessage.c_str());
        return false;
    }
    // The URL carries the credential and the token: it goes to the caller only, never to a log.
    std::string url = client.GeneratePresignedUrl(bucket, objectKey, "GET", settings.presignExpirySeconds);
    // The object is already stored, but the call still fails; presignedUrl is left unchanged, as
    // on every failure path.
    if (url.empty()) {
        TRESSIC_LOGF(TRESSIC_ERROR, "Tollan", "stored %s but could not presign it (expiry %ld)", objectKey.c_str(),
                     settings.presignExpirySeconds);
        return false;
    }
    TRESSIC_LOGF(TRESSIC_INFO, "Tollan", "uploaded %s with temporary credentials, ETag: %s", objectKey.c_str(),
                 put.etag.c_str());
    presignedUrl = url;
    return true;
}
