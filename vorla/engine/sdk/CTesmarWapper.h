// One play engine's door to the cloud-stream SDK: holds the engine's session
// and forwards each SDK call under the name of the call plus "_SDK".
//
// Session calls are refused with 1 (no SDK call) while no session is held.
// One mutex serialises every session call with the allocation and the free,
// so a handle is never used after it was freed, whichever thread (engine,
// reconnect, report, GUI) calls. The SDK's callbacks never call the wrapper,
// so holding the mutex across Tesmar_FreeSession (which waits for them) is
// safe. Calls that need no session (library start, device details, HTTP) take
// no lock.
//
// Nothing here logs the access token, the application key or a stream key.
#pragma once

#include "halvane/Halvane.h"

#include <array>
#include <atomic>
#include <mutex>
#include <string>

class CTesmarWapper {
public:
    // Size of the playback time record of Tesmar_StartPlayBackNoCheck.
    static constexpr int kTimeRecordSize = 68;
    static constexpr int kTimeTextSize = 32;
    using TimeRecord = std::array<char, kTimeRecordSize>;
    // Answer of a session call made without a session.
    static constexpr int kNoSession = 1;

    CTesmarWapper() = default;
    // Does not free a held session: the engine ends its session itself.
    ~CTesmarWapper() = default;
    CTesmarWapper(const CTesmarWapper &) = delete;
    CTesmarWapper &operator=(const CTesmarWapper &) = delete;

    // Library start, stop and error text; no session involved.
    static int Tesmar_InitLib_SDK(const std::string &authDomain, const std::string &platformDomain,
                                  const std::string &appKey);
    static int Tesmar_FiniLib_SDK();
    static bool IsLibInitialised();
    static std::string GetLastErrorText();
    static int Tesmar_GetLastErrorCode_SDK();
    static std::string Tesmar_GetLastErrorDesc_SDK();
    static std::string Tesmar_GetSdkVersion_SDK();

    int Tesmar_SetConfigInfo_SDK(int key, int value);
    int Tesmar_SetAccessToken_SDK(const std::string &accessToken);
    int Tesmar_AllocSessionEx_SDK(TesmarMsgCallBack callback, void *user);
    int Tesmar_SetDataCallBack_SDK(TesmarDataCallBack callback, void *user);
    // Frees a held session (0 when none is held); the handle is cleared either way.
    int Tesmar_FreeSession_SDK();
    bool IsSessionHeld() const;

    int Tesmar_SetSessionConfig_SDK(int key, int value);
    int Tesmar_SetVideoLevel_SDK(const std::string &serial, int channelNo, int level);
    int Tesmar_StartRealPlayEx_SDK(long window, const std::string &serial, int channelNo, const std::string &streamKey);
    int Tesmar_StartRealPlayExtend_SDK(long window, const std::string &serial, int channelNo,
                                       const std::string &streamKey, int streamType);
    int Tesmar_StartPlayWithStreamType_SDK(long window, const std::string &serial, int channelNo,
                                           const std::string &streamKey, int streamType);
    int Tesmar_StartRealPlay_gbCode_SDK(long window, const std::string &serial, const std::string &channelCode,
                                        int channelNo, const std::string &streamKey);
    int Tesmar_StopRealPlayEx_SDK();
    int Tesmar_StartSearchExtend_SDK(const std::string &serial, int channelNo, const std::string &startTime,
                                     const std::string &endTime, int recordType);
    int Tesmar_StartSearchRecord_SDK(const std::string &serial, const std::string &channelCode, int channelNo,
                                     const std::string &startTime, const std::string &endTime, int recordType,
                                     int deviceClass);
    int Tesmar_StartPlayBackEx_SDK(long window, const std::string &serial, int channelNo, const std::string &streamKey,
                                   const std::string &startTime, const std::string &endTime);
    int Tesmar_StartPlayBackNoCheck_SDK(long window, const std::string &serial, const std::string &channelCode,
                                        int channelNo, const std::string &streamKey, const TimeRecord &record);
    int Tesmar_StartPlayBack_gbCode_SDK(long window, const std::string &serial, const std::string &channelCode,
                                        int channelNo, const std::string &streamKey, const std::string &startTime,
                                        const std::string &endTime, int recordType);
    int Tesmar_StopPlayBackEx_SDK();
    int Tesmar_PlayBackPause_SDK();
    int Tesmar_PlayBackResume_SDK();
    int Tesmar_SetPlayBackScale_SDK(int scale, int year, int month, int day, int hour, int minute, int second);
    int Tesmar_GetOSDTime_SDK(int time6[6]);
    int Tesmar_PTZCtrlEx_SDK(const std::string &serial, int channelNo, int command, int action, int speed);
    int Tesmar_StartVoiceTalkEx_SDK(const std::string &serial, int channelNo);
    int Tesmar_StopVoiceTalk_SDK();
    int Tesmar_OpenSound_SDK();
    int Tesmar_CloseSound_SDK();
    // The volume narrowed to 16 bits; 1 without a session.
    int Tesmar_GetVolume_SDK();
    int Tesmar_SetVolume_SDK(int volume);
    int Tesmar_CapturePicture_SDK(const std::string &path);

    // Capability JSON into out (untouched on failure or without a text).
    int Tesmar_Data_GetDevDetailInfo_SDK(const std::string &serial, int channelNo, char flag, std::string &out);
    int Tesmar_Data_GetDeviceDetailInfo_SDK(const std::string &serial, const std::string &channelCode, int channelNo,
                                            int deviceClass, char flag, std::string &out);
    static int Tesmar_Data_Free_SDK(void *data);
    // The answer body into response (untouched on failure).
    static int Tesmar_HttpSendWithWait_SDK(const std::string &url, const std::string &headers, const std::string &body,
                                           std::string &response);

    // Record of Tesmar_StartPlayBackNoCheck: start and end texts NUL-padded in
    // 32 bytes each (cut when longer than 31), record type little-endian at 64.
    static TimeRecord MakeTimeRecord(const std::string &startTime, const std::string &endTime, int recordType);
    // "%02d%02d%02dT%02d%02d%02dZ" of the scale call.
    static std::string ScaleTimeText(int year, int month, int day, int hour, int minute, int second);

private:
    // Copies an SDK text into out when the call succeeded, releases it, and
    // passes the call's result on.
    static int TakeAnswer(int result, char *text, int length, std::string &out);

    mutable std::mutex m_mutex;
    TESMAR_SESSION m_session = nullptr;
    static std::atomic<bool> s_libInitialised;
};
