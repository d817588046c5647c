// S3 upload plug-in: uploads a local file with temporary credentials and
// hands back a presigned download URL.
#pragma once

#include <string>

#define TOLLAN_API __attribute__((visibility("default")))

// Called on the upload worker after a queued upload succeeded.
typedef void (*TollanUploadCallback)(const std::string &objectKey, void *user);

// One queued upload.
struct TOLLAN_API tagHandle {
    TollanUploadCallback pfnCallback;
    void *pUser;
    std::string strAccessKeyId;
    std::string strSecretKey;
    std::string strSessionToken;
    std::string strEndpoint;
    std::string strBucket;
    std::string strLocalFile;
    std::string strObjectKey;
    std::string strPresignedUrl; // filled by a successful upload
    std::string strReserved;

    tagHandle();
};

// Settings of the S3 exchange; each upload uses the values current when it starts.
struct TOLLAN_API TollanSettings {
    std::string region = "us-west-2"; // signing region
    // Virtual-hosted by default: the bucket in the host name, where the
    // endpoint the program gives already has it; true puts it in the path.
    bool pathStyle = false;
    std::string caFile; // PEM bundle to trust; empty: the system store
    long connectTimeoutMs = 15000;
    long requestTimeoutMs = 15000;
    long presignExpirySeconds = 604800;
};

class CS3UploadBase;

class TOLLAN_API Tollan {
public:
    // Cheap and safe during static initialisation: the HTTP layer and the
    // worker are set up on first use or by Init().
    Tollan();
    ~Tollan();
    Tollan(const Tollan &) = delete;
    Tollan &operator=(const Tollan &) = delete;

    // Uploads at once in the caller's thread. On success writes the presigned
    // GET URL and returns true; on failure leaves the URL as it was.
    bool UploadFile(const std::string &accessKeyId, const std::string &secretKey, const std::string &sessionToken,
                    const std::string &endpoint, const std::string &bucket, const std::string &localFile,
                    const std::string &objectKey, std::string &presignedUrl);

    // Queues an upload for the worker (at most 31 wait; the oldest is dropped).
    bool UploadFile(const tagHandle &task);

    // Takes the oldest finished queued upload; false when there is none.
    // A task whose upload failed comes back with its URL untouched.
    bool PopTask(tagHandle &task);

    // Explicit set-up (optional) and tear-down: stops the worker, dropping
    // queued tasks, and releases the HTTP layer. A later call sets up again.
    // Shutdown must not run while another thread is inside an upload call.
    bool Init();
    void Shutdown();

    void SetSettings(const TollanSettings &settings);
    TollanSettings GetSettings();

private:
    CS3UploadBase *Impl();

    CS3UploadBase *m_pImpl;
};

// The process-wide upload object of the video program.
extern TOLLAN_API Tollan g_s3;
