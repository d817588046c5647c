/*
 * Declares the CS3UploadBase implementation that Tollan creates on first use and forwards each
 * call to. It runs queued tasks through an S3Thread worker and keeps the settings and a stopped
 * flag behind one mutex.
 */
#pragma once

#include "CS3UploadBase.h"
#include "S3Thread.h"

#include <mutex>

class S3UpClientMgr : public CS3UploadBase {
public:
    S3UpClientMgr();
    ~S3UpClientMgr() override;

    bool AddTask(const tagHandle &task) override;
    bool UploadFile(const std::string &accessKeyId, const std::string &secretKey, const std::string &sessionToken,
                    const std::string &endpoint, const std::string &bucket, const std::string &localFile,
                    const std::string &objectKey, std::string &presignedUrl) override;
    bool PopTask(tagHandle &task) override;
    // Tollan::Shutdown calls this before deleting the object.
    void Stop() override;

    void SetSettings(const TollanSettings &settings) override;
    TollanSettings GetSettings() override;

private:
    S3Thread m_worker;
    bool m_httpReady = false;
    bool m_stopped = false;
    std::mutex m_mutex; // settings and the stopped flag
    TollanSettings m_settings;
};
