/*
 * Wraps the Tesmar SDK's C calls for one play session. Library-wide calls (init, errors, config,
 * data queries, HTTP) pass straight through. Session-bound calls go through SESSION_CALL, which
 * runs them under m_mutex against the handle that Tesmar_AllocSessionEx_SDK stores and
 * Tesmar_FreeSession_SDK clears, so a session must be allocated before those calls do anything.
 * Whether the library is initialised is kept in one static atomic flag shared by all instances.
 * Text answers that the SDK allocates are copied into std::string and handed back to the SDK's
 * free by TakeAnswer.
 */
#include "CTesmarWapper.h"

#include "CTimePrint.h"
#include "tressic/Tressic.h"

#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const char kModule[] = "CVorla";

} // namespace

// Set only by a successful init and cleared only by a successful fini; atomic, so IsLibInitialised
// can read it from any thread without m_mutex.
std::atomic<bool> CTesmarWapper::s_libInitialised{false};

// Both branches return from the enclosing method, so nothing after the macro runs. The lock stays
// held while expr runs, so a free on another thread waits until the SDK call returns and never
// pulls the handle out from under it.
#define SESSION_CALL(expr)                                                                                             \
    do {                                                                                                               \
        std::lock_guard<std::mutex> lock_(m_mutex);                                                                    \
        if (!m_session)                                                                                                \
            return kNoSession;                                                                                         \
        return (expr);                                                                                                 \
    } while (0)

int CTesmarWapper::Tesmar_InitLib_SDK(const std::string &authDomain, const std::string &platformDomain,
                                      const std::string &appKey)
{
    // The flag follows only the init result; the config call after it does not affect the flag.
    const int result = Tesmar_InitLib(authDomain.c_str(), platformDomain.c_str(), appKey.c_str());
    Tesmar_SetConfigInfo(1, 1);
    if (result == 0)
        s_libInitialised = true;
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "Tesmar_InitLib_SDK: %d", result);
    return result;
}

int CTesmarWapper::Tesmar_FiniLib_SDK()
{
    const int result = Tesmar_FiniLib();
    if (result == 0)
        s_libInitialised = false;
    return result;
}

bool CTesmarWapper::IsLibInitialised()
{
    return s_libInitialised;
}

std::string CTesmarWapper::GetLastErrorText()
{
    // Code and description come from two separate SDK calls; a null description is shown as empty
    // text.
    const int code = Tesmar_GetLastErrorCode();
    const char *desc = Tesmar_GetLastErrorDesc();
    return QString("Tesmar LastErrorCode:%1,ErrorDescibe:%2")
        .arg(code)
        .arg(QString::fromLocal8Bit(desc ? desc : ""))
        .toLocal8Bit()
        .toStdString();
}

int CTesmarWapper::Tesmar_GetLastErrorCode_SDK()
{
    return Tesmar_GetLastErrorCode();
}

std::string CTesmarWapper::Tesmar_GetLastErrorDesc_SDK()
{
    const char *desc = Tesmar_GetLastErrorDesc();
    // Building a std::string from a null pointer is undefined, so null becomes empty text.
    return desc ? desc : "";
}

std::string CTesmarWapper::Tesmar_GetSdkVersion_SDK()
{
    const char *version = Tesmar_GetSdkVersion();
    return version ? version : "";
}

int CTesmarWapper::Tesmar_SetConfigInfo_SDK(int key, int value)
{
    return Tesmar_SetConfigInfo(key, value);
}

int CTesmarWapper::Tesmar_SetAccessToken_SDK(const std::string &accessToken)
{
    return Tesmar_SetAccessToken(accessToken.c_str());
}

int CTesmarWapper::Tesmar_AllocSessionEx_SDK(TesmarMsgCallBack callback, void *user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int length = 0;
    TESMAR_SESSION session = nullptr;
    // m_session changes only on success, so a failed allocation leaves any handle already held in
    // place.
    const int result = Tesmar_AllocSessionEx(callback, user, &session, &length);
    if (result == 0)
        m_session = session;
    return result;
}

int CTesmarWapper::Tesmar_SetDataCallBack_SDK(TesmarDataCallBack callback, void *user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return Tesmar_SetDataCallBack(m_session, callback, user);
}

int CTesmarWapper::Tesmar_FreeSession_SDK()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // With no session, this answers 0 without calling the SDK, so freeing twice does no harm.
    if (!m_session)
        return 0;
    const int result = Tesmar_FreeSession(m_session);
    // Cleared whatever the SDK answered, so every later session call answers kNoSession until a
    // new allocation.
    m_session = nullptr;
    return result;
}

bool CTesmarWapper::IsSessionHeld() const
{
    // m_mutex has to be mutable for this const method to lock it.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_session != nullptr;
}

int CTesmarWapper::Tesmar_SetSessionConfig_SDK(int key, int value)
{
    SESSION_CALL(Tesmar_SetSessionConfig(m_session, key, value));
}

int CTesmarWapper::Tesmar_SetVideoLevel_SDK(const std::string &serial, int channelNo, int level)
{
    CTimePrint timer(88, "CTesmarWapper::Tesmar_SetVideoLevel_SDK", "ZLEM", 0);
    // Needs no session and takes no lock; the device is named by serial and channel alone.
    return Tesmar_SetVideoLevel(serial.c_str(), channelNo, level);
}

int CTesmarWapper::Tesmar_StartRealPlayEx_SDK(long window, const std::string &serial, int channelNo,
                                              const std::string &streamKey)
{
    SESSION_CALL(Tesmar_StartRealPlayEx(m_session, window, serial.c_str(), channelNo, streamKey.c_str()));
}

int CTesmarWapper::Tesmar_StartRealPlayExtend_SDK(long window, const std::string &serial, int channelNo,
                                                  const std::string &streamKey, int streamType)
{
    SESSION_CALL(
        Tesmar_StartRealPlayExtend(m_session, window, serial.c_str(), channelNo, streamKey.c_str(), streamType));
}

int CTesmarWapper::Tesmar_StartPlayWithStreamType_SDK(long window, const std::string &serial, int channelNo,
                                                      const std::string &streamKey, int streamType)
{
    SESSION_CALL(
        Tesmar_StartPlayWithStreamType(m_session, window, serial.c_str(), channelNo, streamKey.c_str(), streamType));
}

int CTesmarWapper::Tesmar_StartRealPlay_gbCode_SDK(long window, const std::string &serial,
                                                   const std::string &channelCode, int channelNo,
                                                   const std::string &streamKey)
{
    SESSION_CALL(Tesmar_StartRealPlay_gbCode(m_session, window, serial.c_str(), channelCode.c_str(), channelNo,
                                             streamKey.c_str(), 0));
}

int CTesmarWapper::Tesmar_StopRealPlayEx_SDK()
{
    // Written out instead of using SESSION_CALL so the handle can be logged under the same lock
    // before the stop.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_session)
        return kNoSession;
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "预览播放实例句柄 %p", static_cast<void *>(m_session));
    return Tesmar_StopRealPlayEx(m_session);
}

int CTesmarWapper::Tesmar_StartSearchExtend_SDK(const std::string &serial, int channelNo, const std::string &startTime,
                                                const std::string &endTime, int recordType)
{
    SESSION_CALL(
        Tesmar_StartSearchExtend(m_session, serial.c_str(), channelNo, startTime.c_str(), endTime.c_str(), recordType));
}

int CTesmarWapper::Tesmar_StartSearchRecord_SDK(const std::string &serial, const std::string &channelCode,
                                                int channelNo, const std::string &startTime, const std::string &endTime,
                                                int recordType, int deviceClass)
{
    SESSION_CALL(Tesmar_StartSearchRecord(m_session, serial.c_str(), channelCode.c_str(), channelNo, startTime.c_str(),
                                          endTime.c_str(), recordType, deviceClass));
}

int CTesmarWapper::Tesmar_StartPlayBackEx_SDK(long window, const std::string &serial, int channelNo,
                                              const std::string &streamKey, const std::string &startTime,
                                              const std::string &endTime)
{
    SESSION_CALL(Tesmar_StartPlayBackEx(m_session, window, serial.c_str(), channelNo, streamKey.c_str(),
                                        startTime.c_str(), endTime.c_str()));
}

int CTesmarWapper::Tesmar_StartPlayBackNoCheck_SDK(long window, const std::string &serial,
                                                   const std::string &channelCode, int channelNo,
                                                   const std::string &streamKey, const TimeRecord &record)
{
    // Passes the packed buffer from MakeTimeRecord as a raw pointer; its layout is set there.
    SESSION_CALL(Tesmar_StartPlayBackNoCheck(m_session, window, serial.c_str(), channelCode.c_str(), channelNo,
                                             streamKey.c_str(), record.data()));
}

int CTesmarWapper::Tesmar_StartPlayBack_gbCode_SDK(long window, const std::string &serial,
                                                   const std::string &channelCode, int channelNo,
                                                   const std::string &streamKey, const std::string &startTime,
                                                   const std::string &endTime, int recordType)
{
    SESSION_CALL(Tesmar_StartPlayBack_gbCode(m_session, window, serial.c_str(), channelCode.c_str(), channelNo,
                                             streamKey.c_str(), startTime.c_str(), endTime.c_str(), recordType));
}

int CTesmarWapper::Tesmar_StopPlayBackEx_SDK()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_session)
        return kNoSession;
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "回放播放实例句柄 %p", static_cast<void *>(m_session));
    return Tesmar_StopPlayBackEx(m_session);
}

int CTesmarWapper::Tesmar_PlayBackPause_SDK()
{
    SESSION_CALL(Tesmar_PlayBackPause(m_session));
}

int CTesmarWapper::Tesmar_PlayBackResume_SDK()
{
    SESSION_CALL(Tesmar_PlayBackResume(m_session));
}

int CTesmarWapper::Tesmar_SetPlayBackScale_SDK(int scale, int year, int month, int day, int hour, int minute,
                                               int second)
{
    // The text is formatted before SESSION_CALL takes the lock, so formatting never holds m_mutex.
    const std::string text = ScaleTimeText(year, month, day, hour, minute, second);
    SESSION_CALL(Tesmar_SetPlayBackScale(m_session, scale, text.c_str(), 0));
}

int CTesmarWapper::Tesmar_GetOSDTime_SDK(int time6[6])
{
    SESSION_CALL(Tesmar_GetOSDTime(m_session, time6));
}

int CTesmarWapper::Tesmar_PTZCtrlEx_SDK(const std::string &serial, int channelNo, int command, int action, int speed)
{
    SESSION_CALL(Tesmar_PTZCtrlEx(m_session, serial.c_str(), channelNo, command, action, speed));
}

int CTesmarWapper::Tesmar_StartVoiceTalkEx_SDK(const std::string &serial, int channelNo)
{
    SESSION_CALL(Tesmar_StartVoiceTalkEx(m_session, serial.c_str(), channelNo));
}

int CTesmarWapper::Tesmar_StopVoiceTalk_SDK()
{
    SESSION_CALL(Tesmar_StopVoiceTalk(m_session));
}

int CTesmarWapper::Tesmar_OpenSound_SDK()
{
    SESSION_CALL(Tesmar_OpenSound(m_session));
}

int CTesmarWapper::Tesmar_CloseSound_SDK()
{
    SESSION_CALL(Tesmar_CloseSound(m_session));
}

int CTesmarWapper::Tesmar_GetVolume_SDK()
{
    // The cast maps the SDK's answer into 0..65535, so an answer of -1 comes back as 65535;
    // kNoSession is returned earlier, so the cast never touches it.
    SESSION_CALL(static_cast<unsigned short>(Tesmar_GetVolume(m_session)));
}

int CTesmarWapper::Tesmar_SetVolume_SDK(int volume)
{
    // Values outside 0..65535 wrap: 70000 reaches the SDK as 4464.
    SESSION_CALL(Tesmar_SetVolume(m_session, static_cast<unsigned short>(volume)));
}

int CTesmarWapper::Tesmar_CapturePicture_SDK(const std::string &path)
{
    SESSION_CALL(Tesmar_CapturePicture(m_session, path.c_str()));
}

int CTesmarWapper::TakeAnswer(int result, char *text, int length, std::string &out)
{
    // A null buffer leaves out untouched and passes the result through.
    if (!text)
        return result;
    // Out is written only on success. A positive length is taken as exact, so embedded NULs
    // survive; otherwise the text runs to its first NUL.
    if (result == 0)
        out.assign(text, length > 0 ? static_cast<size_t>(length) : std::strlen(text));
    // Freed on every result once non-null, so callers must not free the buffer again.
    Tesmar_Data_Free(text);
    return result;
}

int CTesmarWapper::Tesmar_Data_GetDevDetailInfo_SDK(const std::string &serial, int channelNo, char flag,
                                                    std::string &out)
{
    char *json = nullptr;
    int length = 0;
    const int result = Tesmar_Data_GetDevDetailInfo(serial.c_str(), channelNo, flag, &json, &length);
    return TakeAnswer(result, json, length, out);
}

int CTesmarWapper::Tesmar_Data_GetDeviceDetailInfo_SDK(const std::string &serial, const std::string &channelCode,
                                                       int channelNo, int deviceClass, char flag, std::string &out)
{
    char *json = nullptr;
    int length = 0;
    const int result = Tesmar_Data_GetDeviceDetailInfo(serial.c_str(), channelCode.c_str(), channelNo, deviceClass,
                                                       flag, &json, &length);
    return TakeAnswer(result, json, length, out);
}

int CTesmarWapper::Tesmar_Data_Free_SDK(void *data)
{
    return Tesmar_Data_Free(data);
}

int CTesmarWapper::Tesmar_HttpSendWithWait_SDK(const std::string &url, const std::string &headers,
                                               const std::string &body, std::string &response)
{
    char *answer = nullptr;
    int length = 0;
    const int result = Tesmar_HttpSendWithWait(url.c_str(), headers.c_str(), body.c_str(), &answer, &length);
    return TakeAnswer(result, answer, length, response);
}

CTesmarWapper::TimeRecord CTesmarWapper::MakeTimeRecord(const std::string &startTime, const std::string &endTime,
                                                        int recordType)
{
    // Zero-initialised, so both text fields are NUL-padded to kTimeTextSize bytes and each one
    // ends in at least one NUL.
    TimeRecord record{};
    // Leave at least one NUL in each text field.
    std::memcpy(record.data(), startTime.data(), std::min<size_t>(startTime.size(), kTimeTextSize - 1));
    std::memcpy(record.data() + kTimeTextSize, endTime.data(), std::min<size_t>(endTime.size(), kTimeTextSize - 1));
    const uint32_t type = static_cast<uint32_t>(recordType);
    // Stores recordType as 4 little-endian bytes after the two text fields, whatever the host's
    // byte order: 258 (0x102) becomes 02 01 00 00.
    for (int i = 0; i < 4; ++i)
        record[2 * kTimeTextSize + i] = static_cast<char>((type >> (8 * i)) & 0xff);
    return record;
}

std::string CTesmarWapper::ScaleTimeText(int year, int month, int day, int hour, int minute, int second)
{
    char text[64];
    // %02d only sets a minimum width: 7 prints as "07", and a four-digit year keeps all four
    // digits.
    std::snprintf(text, sizeof text, "%02d%02d%02dT%02d%02d%02dZ", year, month, day, hour, minute, second);
    return text;
}
