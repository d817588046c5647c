/*
 * Forwards every call to one CTransThread worker, created and opened in the constructor and
 * deleted in the destructor. Only the proc type lives here; it decides whether the one-record
 * Start and Stop run in the caller's thread or are queued behind the data. A direct one-record
 * Start applies the header, key and watermark first. It then starts with a drain wait, so blocks
 * already queued still reach the old conversion before it is replaced.
 */
#include "ferrow/CFerrow.h"

#include "CTransThread.h"

CFerrow::CFerrow() : m_pTransThread(new CTransThread), m_procType(EN_PROC_DIRECT)
{
    // Only opens the queue; the worker thread starts with the first queued command.
    m_pTransThread->Launch();
}

CFerrow::~CFerrow()
{
    // Deleting the worker drains its queue first, so a queued Stop still
    // writes the end of the stream.
    delete m_pTransThread;
}

void CFerrow::SetProcType(EN_PROC_TYPE type)
{
    m_procType = type;
}

void CFerrow::SetHeader(const char *header, int length)
{
    m_pTransThread->SetHeader(header, length);
}

int CFerrow::SetSecretKey(const char *key, int length)
{
    return m_pTransThread->SetSecretKey(key, length);
}

int CFerrow::SetWatermark(const std::string &text, unsigned int width, unsigned int height)
{
    return m_pTransThread->SetWatermark(text, width, height);
}

int CFerrow::Start(const char *path, bool toFile, bool watermark, unsigned int targetType)
{
    // Ignores the proc type and uses the header, key and watermark set earlier.
    return m_pTransThread->StartWork(path, toFile, watermark, targetType, true);
}

int CFerrow::Start(const ST_FERROW_PARS &pars)
{
    if (m_procType == EN_PROC_QUEUED)
        return m_pTransThread->QueueStart(pars);
    m_pTransThread->SetHeader(pars.szHeader, pars.nHeaderLen);
    m_pTransThread->SetSecretKey(pars.szKey, pars.nKeyLen);
    // An empty text keeps the earlier layout instead of clearing it.
    if (!pars.strWatermarkText.empty())
        m_pTransThread->SetWatermark(pars.strWatermarkText, pars.nWidth, pars.nHeight);
    // An empty path is passed as null.
    return m_pTransThread->StartWork(pars.strPath.empty() ? nullptr : pars.strPath.c_str(), pars.bToFile,
                                     pars.bWatermark, pars.nTargetType, true);
}

int CFerrow::Stop()
{
    if (m_procType == EN_PROC_QUEUED)
        return m_pTransThread->QueueStop();
    return m_pTransThread->StopWork(true);
}

void CFerrow::SetDataCallBack(ConvertDataCallBack callback, void *user)
{
    m_pTransThread->SetConvertCallback(callback, user);
}

void CFerrow::SetDataCallBack(TransformDataCallBack callback, void *user)
{
    m_pTransThread->SetTransformCallback(callback, user);
}

int CFerrow::InputData(int type, const unsigned char *data, unsigned int length)
{
    return m_pTransThread->InputData(type, data, length);
}

void CFerrow::Drain()
{
    // Afterwards the queue stays closed, so InputData answers FERROW_E_NOT_STARTED and no queued
    // command runs again.
    m_pTransThread->Shutdown();
}

long long CFerrow::LostBlocks() const
{
    return m_pTransThread->LostBlocks();
}

bool CFerrow::IsStart() const
{
    return m_pTransThread->IsStarted();
}
