// The Tesmar_ functions over the simulated cloud.
#include "halvane/Halvane.h"

#include "ClipPicture.h"
#include "Faults.h"
#include "HttpSend.h"
#include "Session.h"
#include "TimeText.h"
#include "halvane/Catalogue.h"
#include "halvane/HalvaneSettings.h"
#include "halvane/PtzScene.h"
#include "suite/HandleTable.h"

#include <json/json.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

using namespace halvane;

namespace {

// The last error is per calling thread, so Tesmar_GetLastErrorCode reports the outcome of that
// thread's own latest call.
thread_local int t_errorCode = 0;
thread_local std::string t_errorDesc;

// Guards only the initialised flag and the access token; sessions have their own table.
std::mutex g_mutex;
bool g_initialised = false;
std::string g_token;
// By the session's own id text: callers may hand back a copy of it.
suite::HandleTable<Session, std::string> g_sessions;

int Fail(int code, const std::string &description)
{
    t_errorCode = code;
    t_errorDesc = description;
    // Returns the code so callers can write "return Fail(...)" and set the last error in one step.
    return code;
}

int Ok()
{
    t_errorCode = 0;
    t_errorDesc.clear();
    return 0;
}

// Injected failures and latency shared by every entry point.
bool Injected(const char *function, int *result)
{
    // TakeInjected consumes a failure queued for this function name; with no description given,
    // the text names the function.
    int code = 0;
    std::string desc;
    if (faults::TakeInjected(function, &code, &desc)) {
        *result = Fail(code, desc.empty() ? std::string(function) + " failed (injected)" : desc);
        return true;
    }
    return false;
}

// Each exported function starts with ENTRY, which returns the injected code from that function at
// once; do/while(0) keeps the macro one statement after an if.
#define ENTRY(name)                                                                                                    \
    do {                                                                                                               \
        int injected_;                                                                                                 \
        if (Injected(name, &injected_))                                                                                \
            return injected_;                                                                                          \
    } while (0)

std::shared_ptr<Session> Find(TESMAR_SESSION handle)
{
    // A null handle never reaches the table.
    return handle ? g_sessions.Find(handle) : nullptr;
}

bool Ready(int *result)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_initialised) {
        *result = Fail(HALVANE_ERR_NOT_INITIALISED, "library not initialised");
        return false;
    }
    return true;
}

// A non-empty channel code is tried first, and the channel number is used only when the code is
// empty or unknown. When nothing matches, the error tells a missing device from a missing channel
// on a known device.
int FindChannel(const char *serial, int channelNo, const char *channelCode, ChannelInfo *out)
{
    if (!serial || !*serial)
        return Fail(HALVANE_ERR_INVALID_ARGUMENT, "empty device serial");
    auto cat = Catalogue::Current();
    const ChannelInfo *ch = nullptr;
    if (channelCode && *channelCode)
        ch = cat->FindByCode(serial, channelCode);
    if (!ch)
        ch = cat->FindChannel(serial, channelNo);
    if (!ch)
        return cat->HasDevice(serial) ? Fail(HALVANE_ERR_CHANNEL_NOT_FOUND, "no such channel")
                                      : Fail(HALVANE_ERR_DEVICE_NOT_FOUND, "no such device");
    *out = *ch;
    return 0;
}

int SessionOf(TESMAR_SESSION handle, std::shared_ptr<Session> *out)
{
    *out = Find(handle);
    if (!*out)
        return Fail(HALVANE_ERR_INVALID_SESSION, "no such session");
    return 0;
}

// The session and the channel a call names; non-zero (the last error set) when either is missing.
int SessionAndChannel(TESMAR_SESSION handle, const char *serial, int channelNo, const char *code,
                      std::shared_ptr<Session> *session, ChannelInfo *channel)
{
    // The session is checked first, so a bad handle is reported even when the channel is bad too.
    if (SessionOf(handle, session))
        return t_errorCode;
    return FindChannel(serial, channelNo, code, channel);
}

// Runs one session call and turns its result code into the last error.
template <typename Call> int OnSession(TESMAR_SESSION handle, const char *failure, Call call)
{
    std::shared_ptr<Session> s;
    if (SessionOf(handle, &s))
        return t_errorCode;
    const int r = call(*s);
    // Any non-zero code from the session becomes the last error with the fixed text; zero clears
    // it.
    return r ? Fail(r, failure) : Ok();
}

// JSON handed out to callers: one line, UTF-8 as is.
std::string CompactJson(const Json::Value &value)
{
    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    w["emitUTF8"] = true;
    return Json::writeString(w, value);
}

std::string FileListJson(const std::vector<RecordSegment> &segments)
{
    Json::Value root;
    // For two segments the text is {"FileList":[{...},{...}],"FileSize":2}, with times in local
    // form.
    root["FileSize"] = int(segments.size());
    Json::Value list(Json::arrayValue);
    for (const RecordSegment &s : segments) {
        Json::Value f;
        f["FileSource"] = s.source;
        f["StartTime"] = FormatLocal(s.start);
        f["EndTime"] = FormatLocal(s.end);
        list.append(f);
    }
    root["FileList"] = list;
    return CompactJson(root);
}

int StartSearch(TESMAR_SESSION handle, const char *serial, const char *code, int channelNo, const char *start,
                const char *end, int recordType)
{
    std::shared_ptr<Session> s;
    ChannelInfo ch;
    if (SessionAndChannel(handle, serial, channelNo, code, &s, &ch))
        return t_errorCode;
    time_t from, to;
    // from == to is accepted for a search but not for playback.
    if (!ParseLocal(start, &from) || !ParseLocal(end, &to) || from > to)
        return Fail(HALVANE_ERR_INVALID_ARGUMENT, "bad time range");
    // The outcome goes out later as a session message after this latency, so the call itself
    // returns 0 even when the search fails.
    const int delay = faults::LatencyMs();
    int failCode = 0;
    // An injected search failure comes before the offline check; a zero injected code becomes the
    // generic search failure.
    if (faults::TakeSearchFailure(&failCode)) {
        s->PostMessage(TESMAR_MSG_RECORD_SEARCH_FAILED, failCode ? failCode : HALVANE_ERR_SEARCH_FAILED, "", delay);
        return Ok();
    }
    if (!ch.online) {
        s->PostMessage(TESMAR_MSG_RECORD_SEARCH_FAILED, HALVANE_ERR_DEVICE_OFFLINE, "", delay);
        return Ok();
    }
    const auto segments = Catalogue::Current()->Recordings(ch, from, to, recordType);
    s->PostMessage(TESMAR_MSG_RECORD_FILE, 0, FileListJson(segments), delay);
    return Ok();
}

int StartPlayback(TESMAR_SESSION handle, const char *serial, const char *code, int channelNo, const char *start,
                  const char *end, bool download, int recordType = 1)
{
    std::shared_ptr<Session> s;
    ChannelInfo ch;
    if (SessionAndChannel(handle, serial, channelNo, code, &s, &ch))
        return t_errorCode;
    // Unlike a search, playback failures are returned at once rather than posted as messages.
    if (!ch.online)
        return Fail(HALVANE_ERR_DEVICE_OFFLINE, "device offline");
    time_t from, to;
    if (!ParseLocal(start, &from) || !ParseLocal(end, &to) || from >= to)
        return Fail(HALVANE_ERR_INVALID_ARGUMENT, "bad time range");
    const auto segments = Catalogue::Current()->Recordings(ch, from, to, recordType);
    // A range with no segments fails here, before the session is touched.
    if (segments.empty())
        return Fail(HALVANE_ERR_NO_RECORDING, "no recording in the range");
    const int r = s->StartPlayback(ch, segments, download);
    return r ? Fail(r, "playback could not start") : Ok();
}

int StartLive(TESMAR_SESSION handle, const char *serial, const char *code, int channelNo)
{
    std::shared_ptr<Session> s;
    ChannelInfo ch;
    if (SessionAndChannel(handle, serial, channelNo, code, &s, &ch))
        return t_errorCode;
    if (!ch.online)
        return Fail(HALVANE_ERR_DEVICE_OFFLINE, "device offline");
    const int r = s->StartLive(ch);
    return r ? Fail(r, "live view could not start") : Ok();
}

char *CopyOut(const std::string &text, int *length)
{
    // The copy includes the terminating NUL while *length leaves it out; the caller releases the
    // buffer with Tesmar_Data_Free, which calls std::free.
    char *out = static_cast<char *>(std::malloc(text.size() + 1));
    if (!out)
        return nullptr;
    std::memcpy(out, text.c_str(), text.size() + 1);
    if (length)
        *length = int(text.size());
    return out;
}

// The capability JSON of a channel, handed out in memory the caller frees.
int DetailInfo(const char *serial, const char *channelCode, int channelNo, char **json, int *length)
{
    if (!json)
        return Fail(HALVANE_ERR_INVALID_ARGUMENT, "no place for the answer");
    ChannelInfo ch;
    if (FindChannel(serial, channelNo, channelCode, &ch))
        return t_errorCode;
    *json = CopyOut(Catalogue::Current()->CapabilityJson(ch, CurrentVideoLevel(ch)), length);
    return *json ? Ok() : Fail(HALVANE_ERR_GENERIC, "out of memory");
}

} // namespace

extern "C" {

int Tesmar_InitLib(const char *authDomain, const char *platformDomain, const char *appKey)
{
    // Loaded before ENTRY so that a failure the startup file queues for Tesmar_InitLib itself can
    // take effect on this call.
    faults::LoadStartupFaultFile();
    ENTRY("Tesmar_InitLib");
    if (!appKey || !*appKey)
        return Fail(HALVANE_ERR_INVALID_ARGUMENT, "empty application key");
    std::lock_guard<std::mutex> lock(g_mutex);
    // Both domains are ignored; only a non-empty application key is required.
    g_initialised = true;
    return Ok();
}

int Tesmar_FiniLib(void)
{
    ENTRY("Tesmar_FiniLib");
    std::lock_guard<std::mutex> lock(g_mutex);
    // Only clears the flag; sessions already allocated stay in the table and keep working.
    g_initialised = false;
    return Ok();
}

int Tesmar_SetConfigInfo(int key, int value)
{
    ENTRY("Tesmar_SetConfigInfo");
    // Other keys are accepted and ignored; any value other than 1 turns download mode off.
    if (key == TESMAR_CONFIG_DOWNLOAD_PROCESS)
        SetDownloadProcess(value == 1);
    return Ok();
}

int Tesmar_SetAccessToken(const char *accessToken)
{
    ENTRY("Tesmar_SetAccessToken");
    if (!accessToken || !*accessToken)
        return Fail(HALVANE_ERR_NO_TOKEN, "empty access token");
    std::lock_guard<std::mutex> lock(g_mutex);
    g_token = accessToken;
    return Ok();
}

// No ENTRY: this call cannot be made to fail and leaves the last error unchanged.
const char *Tesmar_GetSdkVersion(void)
{
    return "Halvane-Sim 1.0.0";
}
int Tesmar_GetLastErrorCode(void)
{
    return t_errorCode;
}
const char *Tesmar_GetLastErrorDesc(void)
{
    // The pointer refers to this thread's string and changes with the thread's next call that sets
    // or clears the error.
    return t_errorDesc.c_str();
}

int Tesmar_AllocSessionEx(TesmarMsgCallBack callback, void *user, TESMAR_SESSION *session, int *sessionLength)
{
    ENTRY("Tesmar_AllocSessionEx");
    // Checks run in order: injected failure, initialisation, output pointer, then access token.
    int r;
    if (!Ready(&r))
        return r;
    if (!session)
        return Fail(HALVANE_ERR_INVALID_ARGUMENT, "no place for the session");
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_token.empty())
            return Fail(HALVANE_ERR_NO_TOKEN, "no access token set");
    }
    auto s = Session::Create(callback, user);
    // The table key is the session's own id text, which is also the handle given to the caller.
    g_sessions.Insert(s->Handle(), s);
    *session = s->Handle();
    if (sessionLength)
        *sessionLength = int(std::strlen(s->Handle()));
    return Ok();
}

int Tesmar_FreeSession(TESMAR_SESSION session)
{
    ENTRY("Tesmar_FreeSession");
    std::shared_ptr<Session> s = Find(session);
    if (!s)
        return Fail(HALVANE_ERR_INVALID_SESSION, "no such session");
    // Removed from the table before Close, so later lookups by this handle fail while the session
    // shuts down.
    g_sessions.Take(s->Handle());
    s->Close();
    return Ok();
}

int Tesmar_SetDataCallBack(TESMAR_SESSION session, TesmarDataCallBack callback, void *user)
{
    ENTRY("Tesmar_SetDataCallBack");
    std::shared_ptr<Session> s;
    if (SessionOf(session, &s))
        return t_errorCode;
    s->SetDataCallback(callback, user);
    return Ok();
}

int Tesmar_SetSessionConfig(TESMAR_SESSION session, int key, int value)
{
    ENTRY("Tesmar_SetSessionConfig");
    std::shared_ptr<Session> s;
    if (SessionOf(session, &s))
        return t_errorCode;
    s->SetConfig(key, value);
    return Ok();
}

int Tesmar_SetVideoLevel(const char *serial, int channelNo, int level)
{
    ENTRY("Tesmar_SetVideoLevel");
    ChannelInfo ch;
    if (FindChannel(serial, channelNo, nullptr, &ch))
        return t_errorCode;
    // The level must be one the channel lists; setting it changes what DetailInfo reports for the
    // channel.
    for (const QualityLevel &l : ch.levels)
        if (l.videoLevel == level) {
            SetCurrentVideoLevel(ch.serial, ch.channelNo, level);
            return Ok();
        }
    return Fail(HALVANE_ERR_BAD_LEVEL, "the channel has no such quality level");
}

// The long and trailing arguments are ignored here and in the other live starts; only the gbCode
// variant passes a channel code.
int Tesmar_StartRealPlayEx(TESMAR_SESSION session, long, const char *serial, int channelNo, const char *)
{
    ENTRY("Tesmar_StartRealPlayEx");
    return StartLive(session, serial, nullptr, channelNo);
}

int Tesmar_StartRealPlayExtend(TESMAR_SESSION session, long, const char *serial, int channelNo, const char *, int)
{
    ENTRY("Tesmar_StartRealPlayExtend");
    return StartLive(session, serial, nullptr, channelNo);
}

int Tesmar_StartPlayWithStreamType(TESMAR_SESSION session, long, const char *serial, int channelNo, const char *, int)
{
    ENTRY("Tesmar_StartPlayWithStreamType");
    return StartLive(session, serial, nullptr, channelNo);
}

int Tesmar_StartRealPlay_gbCode(TESMAR_SESSION session, long, const char *serial, const char *channelCode,
                                int channelNo, const char *, int)
{
    ENTRY("Tesmar_StartRealPlay_gbCode");
    return StartLive(session, serial, channelCode, channelNo);
}

int Tesmar_StopRealPlayEx(TESMAR_SESSION session)
{
    ENTRY("Tesmar_StopRealPlayEx");
    // Stop(1) is used for live view; playback and download stops both pass 2.
    return OnSession(session, "no live view on this session", [](Session &s) { return s.Stop(1); });
}

int Tesmar_StartSearchExtend(TESMAR_SESSION session, const char *serial, int channelNo, const char *startTime,
                             const char *endTime, int recordType)
{
    ENTRY("Tesmar_StartSearchExtend");
    return StartSearch(session, serial, nullptr, channelNo, startTime, endTime, recordType);
}

int Tesmar_StartSearchRecord(TESMAR_SESSION session, const char *serial, const char *channelCode, int channelNo,
                             const char *startTime, const char *endTime, int recordType, int)
{
    ENTRY("Tesmar_StartSearchRecord");
    return StartSearch(session, serial, channelCode, channelNo, startTime, endTime, recordType);
}

int Tesmar_StartPlayBackEx(TESMAR_SESSION session, long, const char *serial, int channelNo, const char *,
                           const char *startTime, const char *endTime)
{
    ENTRY("Tesmar_StartPlayBackEx");
    return StartPlayback(session, serial, nullptr, channelNo, startTime, endTime, false);
}

int Tesmar_StartPlayBackNoCheck(TESMAR_SESSION session, long, const char *serial, const char *channelCode,
                                int channelNo, const char *, const void *timeRecord)
{
    ENTRY("Tesmar_StartPlayBackNoCheck");
    if (!timeRecord)
        return Fail(HALVANE_ERR_INVALID_ARGUMENT, "no time record");
    // 33 zeroed bytes hold a 32-byte text, so a text that fills all 32 bytes is still terminated.
    char start[33] = {}, end[33] = {};
    std::memcpy(start, timeRecord, 32);
    std::memcpy(end, static_cast<const char *>(timeRecord) + 32, 32);
    // The record type follows the two texts, 32 bits little-endian.
    const auto *type = static_cast<const unsigned char *>(timeRecord) + 64;
    // The four bytes at offset 64 are read little-endian whatever the host order: bytes 01 00 00
    // 00 give record type 1.
    const int recordType =
        int(uint32_t(type[0]) | uint32_t(type[1]) << 8 | uint32_t(type[2]) << 16 | uint32_t(type[3]) << 24);
    return StartPlayback(session, serial, channelCode, channelNo, start, end, false, recordType);
}

int Tesmar_StartPlayBack_gbCode(TESMAR_SESSION session, long, const char *serial, const char *channelCode,
                                int channelNo, const char *, const char *startTime, const char *endTime, int recordType)
{
    ENTRY("Tesmar_StartPlayBack_gbCode");
    return StartPlayback(session, serial, channelCode, channelNo, startTime, endTime, false, recordType);
}

int Tesmar_StopPlayBackEx(TESMAR_SESSION session)
{
    ENTRY("Tesmar_StopPlayBackEx");
    return OnSession(session, "no playback on this session", [](Session &s) { return s.Stop(2); });
}

int Tesmar_PlayBackPause(TESMAR_SESSION session)
{
    ENTRY("Tesmar_PlayBackPause");
    return OnSession(session, "no playback to pause", [](Session &s) { return s.Pause(true); });
}

int Tesmar_PlayBackResume(TESMAR_SESSION session)
{
    ENTRY("Tesmar_PlayBackResume");
    return OnSession(session, "no playback to resume", [](Session &s) { return s.Pause(false); });
}

int Tesmar_SetPlayBackScale(TESMAR_SESSION session, int scale, const char *, int)
{
    ENTRY("Tesmar_SetPlayBackScale");
    std::shared_ptr<Session> s;
    if (SessionOf(session, &s))
        return t_errorCode;
    // Code 1 is normal speed; even codes 2, 4, 6, 8, 10 give 2, 4, 8, 16, 32 and odd codes 3, 5,
    // 7, 9 give 0.5, 0.25, 0.125, 0.0625. Entry 0 is never used because codes below 1 are
    // rejected.
    static const double kSpeeds[] = {0, 1, 2, 0.5, 4, 0.25, 8, 0.125, 16, 0.0625, 32};
    if (scale < 1 || scale > 10)
        return Fail(HALVANE_ERR_INVALID_ARGUMENT, "unknown scale code");
    const int r = s->SetSpeed(kSpeeds[scale]);
    return r ? Fail(r, "no playback to change") : Ok();
}

int Tesmar_GetOSDTime(TESMAR_SESSION session, int *time6)
{
    ENTRY("Tesmar_GetOSDTime");
    std::shared_ptr<Session> s;
    if (SessionOf(session, &s))
        return t_errorCode;
    if (!time6)
        return Fail(HALVANE_ERR_INVALID_ARGUMENT, "no place for the time");
    int64_t ms = 0;
    // Fails until the session has delivered a timestamped picture; LocalFields then fills time6
    // from the milliseconds.
    if (!s->LastTimestamp(&ms))
        return Fail(HALVANE_ERR_NOT_PLAYING, "no picture delivered yet");
    LocalFields(ms, time6);
    return Ok();
}

int Tesmar_StartDownload(TESMAR_SESSION session, const char *serial, int channelNo, const char *, const char *startTime,
                         const char *endTime)
{
    ENTRY("Tesmar_StartDownload");
    // Same path as playback with the download flag set, using the default record type 1.
    return StartPlayback(session, serial, nullptr, channelNo, startTime, endTime, true);
}

int Tesmar_StopDownload(TESMAR_SESSION session)
{
    ENTRY("Tesmar_StopDownload");
    return OnSession(session, "no download on this session", [](Session &s) { return s.Stop(2); });
}

int Tesmar_PTZCtrlEx(TESMAR_SESSION session, const char *serial, int channelNo, int command, int action, int speed)
{
    ENTRY("Tesmar_PTZCtrlEx");
    std::shared_ptr<Session> s;
    ChannelInfo ch;
    if (SessionAndChannel(session, serial, channelNo, nullptr, &s, &ch))
        return t_errorCode;
    if (!ch.ptz)
        return Fail(HALVANE_ERR_NOT_SUPPORTED, "the channel has no PTZ");
    // Commands must be 0 to 11 and actions 0 or 1; speed is passed on unchecked.
    if (command < 0 || command > 11 || (action != 0 && action != 1))
        return Fail(HALVANE_ERR_INVALID_ARGUMENT, "bad PTZ command");
    // The command is recorded before it is applied to the PTZ scene.
    RecordPtz(ch.serial, ch.channelNo, command, action, speed);
    ptz::Command(ch.serial, ch.channelNo, command, action, speed);
    return Ok();
}

int Tesmar_StartVoiceTalkEx(TESMAR_SESSION session, const char *serial, int channelNo)
{
    ENTRY("Tesmar_StartVoiceTalkEx");
    std::shared_ptr<Session> s;
    ChannelInfo ch;
    if (SessionAndChannel(session, serial, channelNo, nullptr, &s, &ch))
        return t_errorCode;
    if (!ch.talk)
        return Fail(HALVANE_ERR_NOT_SUPPORTED, "the channel has no talk");
    const int delay = faults::LatencyMs();
    int code = 0;
    // An injected talk failure is reported as an exception message after the latency, and the call
    // still returns 0, as a search failure does.
    if (faults::TakeTalkFailure(&code)) {
        s->PostMessage(TESMAR_MSG_VOICETALK_EXCEPTION, code ? code : HALVANE_ERR_TALK_FAILED, "", delay);
        s->SetTalking(false);
        return Ok();
    }
    // The talk state gets the same delay as the start message.
    s->SetTalking(true, &ch, delay);
    s->PostMessage(TESMAR_MSG_VOICETALK_START, 0, "", delay);
    return Ok();
}

int Tesmar_StopVoiceTalk(TESMAR_SESSION session)
{
    ENTRY("Tesmar_StopVoiceTalk");
    std::shared_ptr<Session> s;
    if (SessionOf(session, &s))
        return t_errorCode;
    if (!s->Talking())
        return Fail(HALVANE_ERR_NOT_PLAYING, "no talk on this session");
    // The stop message is posted with no delay.
    s->SetTalking(false);
    s->PostMessage(TESMAR_MSG_VOICETALK_STOP, 0, "", 0);
    return Ok();
}

int Tesmar_OpenSound(TESMAR_SESSION session)
{
    ENTRY("Tesmar_OpenSound");
    std::shared_ptr<Session> s;
    if (SessionOf(session, &s))
        return t_errorCode;
    s->SetSound(true);
    return Ok();
}

int Tesmar_CloseSound(TESMAR_SESSION session)
{
    ENTRY("Tesmar_CloseSound");
    std::shared_ptr<Session> s;
    if (SessionOf(session, &s))
        return t_errorCode;
    s->SetSound(false);
    return Ok();
}

int Tesmar_GetVolume(TESMAR_SESSION session)
{
    ENTRY("Tesmar_GetVolume");
    std::shared_ptr<Session> s;
    if (SessionOf(session, &s))
        return t_errorCode;
    // The result is the volume itself, not an error code, so the last error is cleared first.
    Ok();
    return s->Volume();
}

int Tesmar_SetVolume(TESMAR_SESSION session, unsigned short volume)
{
    ENTRY("Tesmar_SetVolume");
    std::shared_ptr<Session> s;
    if (SessionOf(session, &s))
        return t_errorCode;
    s->SetVolume(volume);
    return Ok();
}

int Tesmar_CapturePicture(TESMAR_SESSION session, const char *path)
{
    ENTRY("Tesmar_CapturePicture");
    std::shared_ptr<Session> s;
    if (SessionOf(session, &s))
        return t_errorCode;
    if (!path || !*path)
        return Fail(HALVANE_ERR_INVALID_ARGUMENT, "no picture path");
    std::shared_ptr<const Clip> clip;
    int64_t index = 0;
    // CurrentPicture chooses the clip and the frame index, and fails when the session plays
    // nothing.
    if (!s->CurrentPicture(&clip, &index))
        return Fail(HALVANE_ERR_NOT_PLAYING, "the session plays nothing");
    std::string error;
    if (!ClipPicture::WriteJpeg(*clip, index, path, &error))
        return Fail(HALVANE_ERR_GENERIC, error);
    return Ok();
}

int Tesmar_Data_GetDevDetailInfo(const char *serial, int channelNo, char, char **json, int *length)
{
    ENTRY("Tesmar_Data_GetDevDetailInfo");
    return DetailInfo(serial, nullptr, channelNo, json, length);
}

int Tesmar_Data_GetDeviceDetailInfo(const char *serial, const char *channelCode, int channelNo, int, char, char **json,
                                    int *length)
{
    ENTRY("Tesmar_Data_GetDeviceDetailInfo");
    return DetailInfo(serial, channelCode, channelNo, json, length);
}

int Tesmar_Data_GetP2PDeviceInfo(TESMAR_SESSION session, const char *serial, char **json, int *length)
{
    ENTRY("Tesmar_Data_GetP2PDeviceInfo");
    std::shared_ptr<Session> s;
    if (SessionOf(session, &s))
        return t_errorCode;
    // A missing output pointer, a missing serial and an unknown device all report "no such
    // device".
    if (!json || !serial || !Catalogue::Current()->HasDevice(serial))
        return Fail(HALVANE_ERR_DEVICE_NOT_FOUND, "no such device");
    Json::Value v;
    v["deviceSerial"] = serial;
    // The answer is the same fixed JSON for every known device.
    v["download"] = 1;
    *json = CopyOut(CompactJson(v), length);
    return *json ? Ok() : Fail(HALVANE_ERR_GENERIC, "out of memory");
}

int Tesmar_Data_Free(void *data)
{
    // No ENTRY and no check: std::free accepts null, and this call always reports success.
    std::free(data);
    return Ok();
}

int Tesmar_HttpSendWithWait(const char *url, const char *headers, const char *body, char **response, int *length)
{
    ENTRY("Tesmar_HttpSendWithWait");
    // Both outputs are cleared before any check, so every later failure leaves them null and zero;
    // an injected failure returns before this and leaves them untouched.
    if (response)
        *response = nullptr;
    if (length)
        *length = 0;
    if (!url || !*url || !response)
        return Fail(HALVANE_ERR_INVALID_ARGUMENT, "no URL or answer buffer");
    std::string answer, error;
    if (!HttpSend::Send(url, headers ? headers : "", body ? body : "", &answer, &error))
        return Fail(HALVANE_ERR_GENERIC, error);
    *response = CopyOut(answer, length);
    return *response ? Ok() : Fail(HALVANE_ERR_GENERIC, "out of memory");
}

} // extern "C"

int halvane::faults::OpenSessionCount()
{
    // Freed sessions are taken out of the table, so only sessions not yet freed are counted.
    return int(g_sessions.Size());
}

bool halvane::faults::SessionWorker(const char *session, WorkerState *state)
{
    // Looks up by id text, so a copy of the handle string works too.
    const auto s = session ? g_sessions.Find(session) : nullptr;
    if (!s)
        return false;
    s->ReadWorker(&state->streamSteps, &state->idle);
    return true;
}

int halvane::faults::SessionConfig(int key)
{
    // Returns the value of the first session whose setting is not -1, or -1 when none has one.
    for (const auto &session : g_sessions.Objects()) {
        const int value = session->Config(key);
        if (value != -1)
            return value;
    }
    return -1;
}

int halvane::faults::SessionsWithSound()
{
    int n = 0;
    for (const auto &session : g_sessions.Objects())
        n += session->SoundOn() ? 1 : 0;
    return n;
}

int halvane::faults::SessionVolume()
{
    // The result is the volume of the last session in table order whose volume is not 0xFFFF, or
    // 0xFFFF when no session has one.
    int volume = 0xFFFF;
    for (const auto &session : g_sessions.Objects())
        if (session->Volume() != 0xFFFF)
            volume = session->Volume();
    return volume;
}
