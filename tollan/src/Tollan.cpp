#include "tollan/Tollan.h"

#include "S3UpClientMgr.h"

#include <cstdlib>
#include <mutex>

namespace {
// Guards the lazy creation of every Tollan's implementation.
std::mutex g_implMutex;
} // namespace

Tollan g_s3;

tagHandle::tagHandle() : pfnCallback(nullptr), pUser(nullptr) {}

Tollan::Tollan() : m_pImpl(nullptr)
{
    // Kept for any other S3 code in the process (this client never asks
    // instance metadata for credentials). Set by the first object, which is
    // g_s3 during static initialisation, before any other thread can read
    // the environment.
    static std::once_flag once;
    std::call_once(once, [] { setenv("AWS_EC2_METADATA_DISABLED", "true", 1); });
}

Tollan::~Tollan()
{
    Shutdown();
}

CS3UploadBase *Tollan::Impl()
{
    std::lock_guard<std::mutex> lock(g_implMutex);
    if (!m_pImpl)
        m_pImpl = new S3UpClientMgr;
    return m_pImpl;
}

bool Tollan::Init()
{
    return Impl() != nullptr;
}

void Tollan::Shutdown()
{
    CS3UploadBase *impl = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_implMutex);
        impl = m_pImpl;
        m_pImpl = nullptr;
    }
    if (impl) {
        impl->Stop();
        delete impl;
    }
}

bool Tollan::UploadFile(const std::string &accessKeyId, const std::string &secretKey, const std::string &sessionToken,
                        const std::string &endpoint, const std::string &bucket, const std::string &localFile,
                        const std::string &objectKey, std::string &presignedUrl)
{
    return Impl()->UploadFile(accessKeyId, secretKey, sessionToken, endpoint, bucket, localFile, objectKey,
                              presignedUrl);
}

bool Tollan::UploadFile(const tagHandle &task)
{
    return Impl()->AddTask(task);
}

bool Tollan::PopTask(tagHandle &task)
{
    return Impl()->PopTask(task);
}

void Tollan::SetSettings(const TollanSettings &settings)
{
    Impl()->SetSettings(settings);
}

TollanSettings Tollan::GetSettings()
{
    return Impl()->GetSettings();
}
