/*
 * Wraps the Tesmar library for the downloader. Process-wide init and fini record, behind an atomic
 * flag and a mutex, whether the library is up and which platform address it was started with. Each
 * wrapper holds one session handle from Tesmar_AllocSessionEx_SDK, and session calls return
 * kNoSession instead of reaching the library when there is none. Tesmar_FreeSession_SDK frees and
 * clears the handle, while Detach hands it out for FreeSessionHandle to free later. Text from the
 * data calls is turned into local 8-bit strings and its buffer freed with Tesmar_Data_Free.
 */
#include "download/engine/CTesmarWapper.h"

#include "DlLog.h"

#include <QString>

#include <atomic>
#include <mutex>
#include <string>
#include <cstdio>

namespace {
std::atomic<bool> g_libInitialised{false};
std::mutex g_libPlatMutex;
std::string g_libPlatAddr;
} // namespace

int CTesmarWapper::Tesmar_InitLib_SDK(const char *authAddr, const char *platAddr, const char *appKey)
{
    const int ret = Tesmar_InitLib(authAddr, platAddr, appKey);
    Tesmar_SetConfigInfo(1, 1);
    // State is recorded only on a 0 result, so a failed init leaves an earlier address and flag as
    // they were.
    if (ret == 0) {
        g_libInitialised = true;
        std::lock_guard<std::mutex> lock(g_libPlatMutex);
        // A null platform address is stored as an empty string.
        g_libPlatAddr = platAddr ? platAddr : "";
    }
    DL_LOG(TRESSIC_INFO, "Tesmar_InitLib_SDK: %d\n", ret);
    return ret;
}

int CTesmarWapper::Tesmar_FiniLib_SDK()
{
    const int ret = Tesmar_FiniLib();
    // Cleared only when fini succeeds, so after a failed fini IsLibInitialised still reports true.
    if (ret == 0) {
        g_libInitialised = false;
        std::lock_guard<std::mutex> lock(g_libPlatMutex);
        g_libPlatAddr.clear();
    }
    return ret;
}

std::string CTesmarWapper::LibPlatAddr()
{
    std::lock_guard<std::mutex> lock(g_libPlatMutex);
    return g_libPlatAddr;
}

bool CTesmarWapper::IsLibInitialised()
{
    return g_libInitialised;
}

int CTesmarWapper::Tesmar_SetConfigInfo_SDK(int key, int value)
{
    return Tesmar_SetConfigInfo(key, value);
}

int CTesmarWapper::Tesmar_SetAccessToken_SDK(const char *token)
{
    return Tesmar_SetAccessToken(token);
}

int CTesmarWapper::Tesmar_AllocSessionEx_SDK(TesmarMsgCallBack callback, void *user)
{
    int length = 0;
    // The length output is discarded; the handle is written into m_pSession.
    return Tesmar_AllocSessionEx(callback, user, &m_pSession, &length);
}

int CTesmarWapper::Tesmar_FreeSession_SDK()
{
    // No session counts as success, and the handle is cleared after freeing so a second call does
    // nothing.
    if (!m_pSession)
        return 0;
    const int ret = Tesmar_FreeSession(m_pSession);
    m_pSession = nullptr;
    return ret;
}

TESMAR_SESSION CTesmarWapper::Detach()
{
    // After detaching, this wrapper no longer frees the handle; the caller must pass it to
    // FreeSessionHandle.
    TESMAR_SESSION session = m_pSession;
    m_pSession = nullptr;
    return session;
}

int CTesmarWapper::FreeSessionHandle(TESMAR_SESSION session)
{
    // A null handle returns 0 without calling the library.
    return session ? Tesmar_FreeSession(session) : 0;
}

int CTesmarWapper::Tesmar_SetDataCallBack_SDK(TesmarDataCallBack callback, void *user)
{
    return Tesmar_SetDataCallBack(m_pSession, callback, user);
}

int CTesmarWapper::Tesmar_StartSearchExtend_SDK(const char *serial, int channelNo, const char *startTime,
                                                const char *endTime, int videoType)
{
    if (!m_pSession)
        return kNoSession;
    return Tesmar_StartSearchExtend(m_pSession, serial, channelNo, startTime, endTime, videoType);
}

int CTesmarWapper::Tesmar_StartPlayBackEx_SDK(long window, const char *serial, int channelNo, const char *streamKey,
                                              const char *startTime, const char *endTime)
{
    if (!m_pSession)
        return kNoSession;
    return Tesmar_StartPlayBackEx(m_pSession, window, serial, channelNo, streamKey, startTime, endTime);
}

int CTesmarWapper::Tesmar_StartPlayBackNoCheck_SDK(long window, const char *serial, const char *channelCode,
                                                   int channelNo, const char *streamKey, const void *timeRecord)
{
    if (!m_pSession)
        return kNoSession;
    return Tesmar_StartPlayBackNoCheck(m_pSession, window, serial, channelCode, channelNo, streamKey, timeRecord);
}

int CTesmarWapper::Tesmar_StopPlayBackEx_SDK()
{
    // Logged before the check, so a missing session shows in the log as a null pointer.
    DL_LOG(TRESSIC_INFO, "回放播放实例句柄 %p\n", static_cast<void *>(m_pSession));
    if (!m_pSession)
        return kNoSession;
    return Tesmar_StopPlayBackEx(m_pSession);
}

int CTesmarWapper::Tesmar_GetLastErrorCode_SDK()
{
    return Tesmar_GetLastErrorCode();
}

const char *CTesmarWapper::Tesmar_GetLastErrorDesc_SDK()
{
    return Tesmar_GetLastErrorDesc();
}

std::string CTesmarWapper::GetLastErrorText()
{
    const int code = Tesmar_GetLastErrorCode();
    const char *desc = Tesmar_GetLastErrorDesc();
    // A null description becomes empty text: code 5 with no description gives "Tesmar
    // LastErrorCode:5,ErrorDescibe:".
    const QString text =
        QStringLiteral("Tesmar LastErrorCode:%1,ErrorDescibe:%2").arg(code).arg(QString::fromUtf8(desc ? desc : ""));
    return text.toLocal8Bit().toStdString();
}

const char *CTesmarWapper::Tesmar_GetSdkVersion_SDK()
{
    return Tesmar_GetSdkVersion();
}

int CTesmarWapper::Tesmar_SetVideoLevel_SDK(const char *serial, int channelNo, int level)
{
    return Tesmar_SetVideoLevel(serial, channelNo, level);
}

int CTesmarWapper::Tesmar_StartRealPlayEx_SDK(long window, const char *serial, int channelNo, const char *streamKey)
{
    if (!m_pSession)
        return kNoSession;
    return Tesmar_StartRealPlayEx(m_pSession, window, serial, channelNo, streamKey);
}

int CTesmarWapper::Tesmar_StartRealPlayExtend_SDK(long window, const char *serial, int channelNo, const char *streamKey,
                                                  int streamType)
{
    if (!m_pSession)
        return kNoSession;
    return Tesmar_StartRealPlayExtend(m_pSession, window, serial, channelNo, streamKey, streamType);
}

int CTesmarWapper::Tesmar_StartPlayWithStreamType_SDK(long window, const char *serial, int channelNo,
                                                      const char *streamKey, int streamType)
{
    if (!m_pSession)
        return kNoSession;
    return Tesmar_StartPlayWithStreamType(m_pSession, window, serial, channelNo, streamKey, streamType);
}

int CTesmarWapper::Tesmar_StopRealPlayEx_SDK()
{
    DL_LOG(TRESSIC_INFO, "预览播放实例句柄 %p\n", static_cast<void *>(m_pSession));
    if (!m_pSession)
        return kNoSession;
    return Tesmar_StopRealPlayEx(m_pSession);
}

namespace {
int TakeText(int ret, char *text, std::string &info)
{
    // Only a 0 result with a buffer overwrites info and frees the buffer; otherwise info keeps
    // whatever it held.
    if (ret == 0 && text) {
        info = QString::fromUtf8(text).toLocal8Bit().toStdString();
        Tesmar_Data_Free(text);
    }
    return ret;
}
} // namespace

int CTesmarWapper::Tesmar_Data_GetDevDetailInfo_SDK(const char *serial, int channelNo, char flag, std::string &info)
{
    char *text = nullptr;
    int length = 0;
    const int ret = Tesmar_Data_GetDevDetailInfo(serial, channelNo, flag, &text, &length);
    return TakeText(ret, text, info);
}

int CTesmarWapper::Tesmar_Data_GetDeviceDetailInfo_SDK(const char *serial, const char *channelCode, int channelNo,
                                                       int deviceClass, char flag, std::string &info)
{
    char *text = nullptr;
    int length = 0;
    const int ret = Tesmar_Data_GetDeviceDetailInfo(serial, channelCode, channelNo, deviceClass, flag, &text, &length);
    return TakeText(ret, text, info);
}

int CTesmarWapper::Tesmar_Data_Free_SDK(void *data)
{
    return Tesmar_Data_Free(data);
}

int CTesmarWapper::Tesmar_PlayBackResume_SDK()
{
    if (!m_pSession)
        return kNoSession;
    return Tesmar_PlayBackResume(m_pSession);
}

int CTesmarWapper::Tesmar_PlayBackPause_SDK()
{
    if (!m_pSession)
        return kNoSession;
    return Tesmar_PlayBackPause(m_pSession);
}

int CTesmarWapper::Tesmar_SetPlayBackScale_SDK(int scale, int year, int month, int day, int hour, int minute,
                                               int second)
{
    if (!m_pSession)
        return kNoSession;
    char text[64];
    // Each field is printed with at least two digits, so values below 10 gain a leading zero and
    // larger ones, such as the year, appear as given; snprintf cuts anything past 63 characters.
    std::snprintf(text, sizeof(text), "%02d%02d%02dT%02d%02d%02dZ", year, month, day, hour, minute, second);
    return Tesmar_SetPlayBackScale(m_pSession, scale, text, 0);
}

int CTesmarWapper::Tesmar_PTZCtrlEx_SDK(const char *serial, int channelNo, int command, int action, int speed)
{
    if (!m_pSession)
        return kNoSession;
    return Tesmar_PTZCtrlEx(m_pSession, serial, channelNo, command, action, speed);
}

int CTesmarWapper::Tesmar_OpenSound_SDK()
{
    if (!m_pSession)
        return kNoSession;
    return Tesmar_OpenSound(m_pSession);
}

int CTesmarWapper::Tesmar_CloseSound_SDK()
{
    if (!m_pSession)
        return kNoSession;
    return Tesmar_CloseSound(m_pSession);
}

unsigned short CTesmarWapper::Tesmar_GetVolume_SDK()
{
    // A volume cannot carry an error code: no session reads as silence.
    if (!m_pSession)
        return 0;
    return static_cast<unsigned short>(Tesmar_GetVolume(m_pSession));
}

int CTesmarWapper::Tesmar_SetVolume_SDK(unsigned short volume)
{
    if (!m_pSession)
        return kNoSession;
    return Tesmar_SetVolume(m_pSession, volume);
}

int CTesmarWapper::Tesmar_StartVoiceTalkEx_SDK(const char *serial, int channelNo)
{
    if (!m_pSession)
        return kNoSession;
    return Tesmar_StartVoiceTalkEx(m_pSession, serial, channelNo);
}

int CTesmarWapper::Tesmar_StopVoiceTalk_SDK()
{
    if (!m_pSession)
        return kNoSession;
    return Tesmar_StopVoiceTalk(m_pSession);
}

int CTesmarWapper::Tesmar_CapturePicture_SDK(const char *path)
{
    if (!m_pSession)
        return kNoSession;
    return Tesmar_CapturePicture(m_pSession, path);
}

int CTesmarWapper::Tesmar_HttpSendWithWait_SDK(const char *url, const char *headers, const char *body, char **response,
                                               int *length)
{
    // Needs no session, so it can run before Tesmar_AllocSessionEx_SDK.
    return Tesmar_HttpSendWithWait(url, headers, body, response, length);
}

int CTesmarWapper::Tesmar_GetOSDTime_SDK(int *time6)
{
    if (!m_pSession)
        return kNoSession;
    return Tesmar_GetOSDTime(m_pSession, time6);
}

int CTesmarWapper::Tesmar_StartRealPlay_gbCode_SDK(long window, const char *serial, const char *channelCode,
                                                   int channelNo, const char *streamKey)
{
    if (!m_pSession)
        return kNoSession;
    return Tesmar_StartRealPlay_gbCode(m_pSession, window, serial, channelCode, channelNo, streamKey, 0);
}

int CTesmarWapper::Tesmar_StartSearchRecord_SDK(const char *serial, const char *channelCode, int channelNo,
                                                const char *startTime, const char *endTime, int recordType,
                                                int deviceClass)
{
    if (!m_pSession)
        return kNoSession;
    return Tesmar_StartSearchRecord(m_pSession, serial, channelCode, channelNo, startTime, endTime, recordType,
                                    deviceClass);
}

int CTesmarWapper::Tesmar_StartPlayBack_gbCode_SDK(long window, const char *serial, const char *channelCode,
                                                   int channelNo, const char *streamKey, const char *startTime,
                                                   const char *endTime, int recordType)
{
    if (!m_pSession)
        return kNoSession;
    return Tesmar_StartPlayBack_gbCode(m_pSession, window, serial, channelCode, channelNo, streamKey, startTime,
                                       endTime, recordType);
}
