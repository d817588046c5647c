// The download program's one way into the cloud-stream SDK: owns one SDK
// session and forwards each call with the session first. Calls that need a
// session answer kNoSession (negative, so every caller reads it as a
// failure) without touching the SDK when there is none.
#pragma once

#include "halvane/Halvane.h"

#include <string>

class CTesmarWapper {
public:
    static constexpr int kNoSession = HALVANE_ERR_INVALID_SESSION;

    CTesmarWapper() = default;
    // Does not free the session: the owner frees it first.
    ~CTesmarWapper() = default;
    CTesmarWapper(const CTesmarWapper &) = delete;
    CTesmarWapper &operator=(const CTesmarWapper &) = delete;

    // Library set-up for one application key (GUI thread).
    static int Tesmar_InitLib_SDK(const char *authAddr, const char *platAddr, const char *appKey);
    static int Tesmar_InitLib_SDK(const std::string &authAddr, const std::string &platAddr, const std::string &appKey)
    {
        return Tesmar_InitLib_SDK(authAddr.c_str(), platAddr.c_str(), appKey.c_str());
    }
    static int Tesmar_FiniLib_SDK();
    // True between a successful init and a successful fini.
    static bool IsLibInitialised();
    // The platform address of the running initialisation; empty when none.
    static std::string LibPlatAddr();

    int Tesmar_SetConfigInfo_SDK(int key, int value);
    int Tesmar_SetAccessToken_SDK(const char *token);
    int Tesmar_AllocSessionEx_SDK(TesmarMsgCallBack callback, void *user);
    int Tesmar_FreeSession_SDK();
    int Tesmar_SetDataCallBack_SDK(TesmarDataCallBack callback, void *user);
    int Tesmar_StartSearchExtend_SDK(const char *serial, int channelNo, const char *startTime, const char *endTime,
                                     int videoType);
    int Tesmar_StartPlayBackEx_SDK(long window, const char *serial, int channelNo, const char *streamKey,
                                   const char *startTime, const char *endTime);
    int Tesmar_StartPlayBackNoCheck_SDK(long window, const char *serial, const char *channelCode, int channelNo,
                                        const char *streamKey, const void *timeRecord);
    int Tesmar_StopPlayBackEx_SDK();
    static int Tesmar_GetLastErrorCode_SDK();
    static const char *Tesmar_GetLastErrorDesc_SDK();
    // "Tesmar LastErrorCode:<code>,ErrorDescibe:<text>" in the local 8-bit encoding.
    static std::string GetLastErrorText();

    bool HasSession() const { return m_pSession != nullptr; }
    // The session's text as the SDK's message callback names it; "" without one.
    const char *SessionId() const { return m_pSession ? m_pSession : ""; }
    // Hands the session over to the caller, who frees it with
    // FreeSessionHandle (for instance after letting go of a lock that the
    // session's callbacks take).
    TESMAR_SESSION Detach();
    static int FreeSessionHandle(TESMAR_SESSION session);

    // Further SDK calls, forwarded the same way.
    static const char *Tesmar_GetSdkVersion_SDK();
    static int Tesmar_SetVideoLevel_SDK(const char *serial, int channelNo, int level);
    int Tesmar_StartRealPlayEx_SDK(long window, const char *serial, int channelNo, const char *streamKey);
    int Tesmar_StartRealPlayExtend_SDK(long window, const char *serial, int channelNo, const char *streamKey,
                                       int streamType);
    int Tesmar_StartPlayWithStreamType_SDK(long window, const char *serial, int channelNo, const char *streamKey,
                                           int streamType);
    int Tesmar_StopRealPlayEx_SDK();
    static int Tesmar_Data_GetDevDetailInfo_SDK(const char *serial, int channelNo, char flag, std::string &info);
    static int Tesmar_Data_GetDeviceDetailInfo_SDK(const char *serial, const char *channelCode, int channelNo,
                                                   int deviceClass, char flag, std::string &info);
    static int Tesmar_Data_Free_SDK(void *data);
    int Tesmar_PlayBackResume_SDK();
    int Tesmar_PlayBackPause_SDK();
    int Tesmar_SetPlayBackScale_SDK(int scale, int year, int month, int day, int hour, int minute, int second);
    int Tesmar_PTZCtrlEx_SDK(const char *serial, int channelNo, int command, int action, int speed);
    int Tesmar_OpenSound_SDK();
    int Tesmar_CloseSound_SDK();
    unsigned short Tesmar_GetVolume_SDK();
    int Tesmar_SetVolume_SDK(unsigned short volume);
    int Tesmar_StartVoiceTalkEx_SDK(const char *serial, int channelNo);
    int Tesmar_StopVoiceTalk_SDK();
    int Tesmar_CapturePicture_SDK(const char *path);
    static int Tesmar_HttpSendWithWait_SDK(const char *url, const char *headers, const char *body, char **response,
                                           int *length);
    int Tesmar_GetOSDTime_SDK(int *time6);
    int Tesmar_StartRealPlay_gbCode_SDK(long window, const char *serial, const char *channelCode, int channelNo,
                                        const char *streamKey);
    int Tesmar_StartSearchRecord_SDK(const char *serial, const char *channelCode, int channelNo, const char *startTime,
                                     const char *endTime, int recordType, int deviceClass);
    int Tesmar_StartPlayBack_gbCode_SDK(long window, const char *serial, const char *channelCode, int channelNo,
                                        const char *streamKey, const char *startTime, const char *endTime,
                                        int recordType);

private:
    TESMAR_SESSION m_pSession = nullptr;
};
