// Cloud-stream SDK: sessions, live view, playback, record search, downloads,
// talk, PTZ and device details against the simulated cloud of this layer.
//
// Every call answers 0 for success and a negative HALVANE_ERR_* code for a
// failure (the detail then comes from Tesmar_GetLastErrorCode/Desc, which are
// kept per thread). Callbacks run on the layer's own threads, never on the
// caller's, and without the layer's locks held.
//
// Callback rule: Tesmar_FreeSession (which ends the session's play, search,
// download and talk) and detaching the data callback (Tesmar_SetDataCallBack
// with another or no callback) return only once no callback they cut off
// runs, however long that takes. From inside a callback of that session they
// do not wait for it: the session ends once it has returned, and nothing is
// called after that. A caller must not hold, while freeing, a lock its own
// callback takes: that is a deadlock, and a wait over 5 s is logged as a
// warning naming the session and the waiting thread.
//
// Stream data: data type 1 is the 40-byte stream header, data type 2 one
// packet of the stream container (see platform/streamfmt).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Session handle: the layer's session text; callers only pass it back.
typedef char *TESMAR_SESSION;

// Message callback: session text, message type, error code, JSON text (may be
// empty, never null), user pointer.
typedef void (*TesmarMsgCallBack)(const char *sessionId, int msgType, int errorCode, const char *info, void *user);
// Data callback: data type (1 header, 2 stream data), data, length, user
// pointer. The answer is ignored.
typedef int (*TesmarDataCallBack)(int dataType, const char *data, int length, void *user);

// Message types.
enum {
    TESMAR_MSG_PLAY_EXCEPTION = 0,
    TESMAR_MSG_PLAY_RECONNECT = 1,
    TESMAR_MSG_PLAY_RECONNECT_EXCEPTION = 2,
    TESMAR_MSG_PLAY_START = 3,
    TESMAR_MSG_PLAY_STOP = 4,
    TESMAR_MSG_PLAY_ARCHIVE_END = 5,
    TESMAR_MSG_VOICETALK_START = 16,
    TESMAR_MSG_VOICETALK_STOP = 17,
    TESMAR_MSG_VOICETALK_EXCEPTION = 18,
    TESMAR_MSG_PTZ_FAILED = 19,
    TESMAR_MSG_RECORD_FILE = 20,
    TESMAR_MSG_RECORD_SEARCH_FAILED = 22,
    TESMAR_MSG_PLAY_ARCHIVE_EXCEPTION = 28
};

// Data types of the data callback.
enum { TESMAR_DATA_HEADER = 1, TESMAR_DATA_STREAM = 2 };

// Failure codes (all negative).
enum {
    HALVANE_ERR_GENERIC = -10000,
    HALVANE_ERR_NOT_INITIALISED = -10001,
    HALVANE_ERR_INVALID_ARGUMENT = -10002,
    HALVANE_ERR_INVALID_SESSION = -10003,
    HALVANE_ERR_NO_TOKEN = -10004,
    HALVANE_ERR_DEVICE_NOT_FOUND = -10005,
    HALVANE_ERR_CHANNEL_NOT_FOUND = -10006,
    HALVANE_ERR_NO_RECORDING = -10007,
    HALVANE_ERR_NOT_PLAYING = -10008,
    HALVANE_ERR_NOT_SUPPORTED = -10009,
    HALVANE_ERR_BUSY = -10010,
    HALVANE_ERR_STREAM_BROKEN = -10011,
    HALVANE_ERR_SEARCH_FAILED = -10012,
    HALVANE_ERR_TALK_FAILED = -10013,
    HALVANE_ERR_ENCODER = -10014,
    HALVANE_ERR_INJECTED = -10015,
    HALVANE_ERR_BAD_LEVEL = -10016,
    HALVANE_ERR_DEVICE_OFFLINE = -10017
};

// Configuration keys of Tesmar_SetConfigInfo that the layer reads.
enum {
    TESMAR_CONFIG_FAST_STREAM = 13,
    // 1 marks every session of this process as a download (delivered faster
    // than real time); the download program sets it at start-up.
    TESMAR_CONFIG_DOWNLOAD_PROCESS = 100
};
// Session key of Tesmar_SetSessionConfig: 2 with value 1 marks the session as
// a download; 10 carries the talk mode.
enum { TESMAR_SESSION_DOWNLOAD = 2, TESMAR_SESSION_TALK_MODE = 10 };

int Tesmar_InitLib(const char *authDomain, const char *platformDomain, const char *appKey);
int Tesmar_FiniLib(void);
int Tesmar_SetConfigInfo(int key, int value);
int Tesmar_SetAccessToken(const char *accessToken);
const char *Tesmar_GetSdkVersion(void);
int Tesmar_GetLastErrorCode(void);
const char *Tesmar_GetLastErrorDesc(void);

int Tesmar_AllocSessionEx(TesmarMsgCallBack callback, void *user, TESMAR_SESSION *session, int *sessionLength);
int Tesmar_FreeSession(TESMAR_SESSION session);
int Tesmar_SetDataCallBack(TESMAR_SESSION session, TesmarDataCallBack callback, void *user);
int Tesmar_SetSessionConfig(TESMAR_SESSION session, int key, int value);

// Live view. window is accepted and not used (the caller renders).
int Tesmar_SetVideoLevel(const char *serial, int channelNo, int level);
int Tesmar_StartRealPlayEx(TESMAR_SESSION session, long window, const char *serial, int channelNo,
                           const char *streamKey);
int Tesmar_StartRealPlayExtend(TESMAR_SESSION session, long window, const char *serial, int channelNo,
                               const char *streamKey, int streamType);
int Tesmar_StartPlayWithStreamType(TESMAR_SESSION session, long window, const char *serial, int channelNo,
                                   const char *streamKey, int streamType);
int Tesmar_StartRealPlay_gbCode(TESMAR_SESSION session, long window, const char *serial, const char *channelCode,
                                int channelNo, const char *streamKey, int reserved);
int Tesmar_StopRealPlayEx(TESMAR_SESSION session);

// Record search: the answer comes as message 20 (file-list JSON) or 22.
int Tesmar_StartSearchExtend(TESMAR_SESSION session, const char *serial, int channelNo, const char *startTime,
                             const char *endTime, int recordType);
int Tesmar_StartSearchRecord(TESMAR_SESSION session, const char *serial, const char *channelCode, int channelNo,
                             const char *startTime, const char *endTime, int recordType, int deviceClass);

// Playback. Times are "yyyy-MM-dd hh:mm:ss" local time. The 68-byte time
// record: start text (32 bytes), end text (32 bytes), record type (int32 LE).
int Tesmar_StartPlayBackEx(TESMAR_SESSION session, long window, const char *serial, int channelNo,
                           const char *streamKey, const char *startTime, const char *endTime);
int Tesmar_StartPlayBackNoCheck(TESMAR_SESSION session, long window, const char *serial, const char *channelCode,
                                int channelNo, const char *streamKey, const void *timeRecord);
int Tesmar_StartPlayBack_gbCode(TESMAR_SESSION session, long window, const char *serial, const char *channelCode,
                                int channelNo, const char *streamKey, const char *startTime, const char *endTime,
                                int recordType);
int Tesmar_StopPlayBackEx(TESMAR_SESSION session);
int Tesmar_PlayBackPause(TESMAR_SESSION session);
int Tesmar_PlayBackResume(TESMAR_SESSION session);
// Scale codes: 1 normal, 2/4/6/8/10 = x2/x4/x8/x16/x32, 3/5/7/9 = 1/2..1/16.
// timeText "yyyyMMddThhmmssZ" is accepted and not used.
int Tesmar_SetPlayBackScale(TESMAR_SESSION session, int scale, const char *timeText, int reserved);
// year, month, day, hour, minute, second of the last delivered picture.
int Tesmar_GetOSDTime(TESMAR_SESSION session, int *time6);

// Downloads of the older interface: search first, then download a range.
int Tesmar_StartDownload(TESMAR_SESSION session, const char *serial, int channelNo, const char *extra,
                         const char *startTime, const char *endTime);
int Tesmar_StopDownload(TESMAR_SESSION session);

// PTZ: command (0 up, 1 down, 2 left, 3 right, 4-7 diagonals, 8 zoom in,
// 9 zoom out, 10 focus near, 11 focus far), action 0 start / 1 stop, speed 1-7.
int Tesmar_PTZCtrlEx(TESMAR_SESSION session, const char *serial, int channelNo, int command, int action, int speed);

// Talk: the progress arrives as messages 16, 17 and 18.
int Tesmar_StartVoiceTalkEx(TESMAR_SESSION session, const char *serial, int channelNo);
int Tesmar_StopVoiceTalk(TESMAR_SESSION session);

// The session's sound switch and volume (0..0xFFFF, 0xFFFF at first). The
// simulated session renders nothing itself: a player port plays the sound.
int Tesmar_OpenSound(TESMAR_SESSION session);
int Tesmar_CloseSound(TESMAR_SESSION session);
int Tesmar_GetVolume(TESMAR_SESSION session);
int Tesmar_SetVolume(TESMAR_SESSION session, unsigned short volume);
int Tesmar_CapturePicture(TESMAR_SESSION session, const char *path);

// Device details: capability JSON, released with Tesmar_Data_Free.
int Tesmar_Data_GetDevDetailInfo(const char *serial, int channelNo, char flag, char **json, int *length);
int Tesmar_Data_GetDeviceDetailInfo(const char *serial, const char *channelCode, int channelNo, int deviceClass,
                                    char flag, char **json, int *length);
int Tesmar_Data_GetP2PDeviceInfo(TESMAR_SESSION session, const char *serial, char **json, int *length);
int Tesmar_Data_Free(void *data);
int Tesmar_HttpSendWithWait(const char *url, const char *headers, const char *body, char **response, int *length);

#ifdef __cplusplus
}
#endif
