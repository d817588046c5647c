/*
 * Interface behind Tollan: queued uploads go in through AddTask and come back, finished, through
 * PopTask. UploadFile runs at once in the calling thread, and Stop ends the worker and releases
 * the HTTP layer.
 */
#pragma once

#include "tollan/Tollan.h"

class CS3UploadBase {
public:
    virtual ~CS3UploadBase() = default;

    virtual bool AddTask(const tagHandle &task) = 0;
    virtual bool UploadFile(const std::string &accessKeyId, const std::string &secretKey,
                            const std::string &sessionToken, const std::string &endpoint, const std::string &bucket,
                            const std::string &localFile, const std::string &objectKey, std::string &presignedUrl) = 0;
    virtual bool PopTask(tagHandle &task) = 0;
    // Ends the worker, waits for it and releases the HTTP layer.
    virtual void Stop() = 0;

    virtual void SetSettings(const TollanSettings &settings) = 0;
    virtual TollanSettings GetSettings() = 0;
};
