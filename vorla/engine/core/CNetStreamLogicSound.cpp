// CNetStreamLogic: the player's sound, its volume and the voice talk with the
// device. Sound and volume run on the caller's thread (the front end's Sync
// calls, the SDK's data thread at the first data); talk on the engine thread.
// None of them takes a lock: the flags they touch are atomic.
#include "CNetStreamLogic.h"

#include "tressic/Tressic.h"

#include <algorithm>

namespace {

const char kModule[] = "CVorla";

// Session key of the talk mode.
constexpr int kSessionTalkMode = 10;
constexpr int kMaxVolume = 100;
constexpr unsigned kPlayerMaxVolume = 65535;

} // namespace

bool CNetStreamLogic::GetSoundPreference() const
{
    // Once slot_OpenSound or slot_CloseSound has run, their choice wins over the default. Nothing
    // here clears the override flag.
    return m_bSoundOverrideSet ? bool(m_bSoundOverride) : bool(m_bSoundDefault);
}

// When the sound is already open, it returns true without a report. Otherwise it reports the
// switch whether or not the player succeeded.
bool CNetStreamLogic::OpenSound()
{
    if (m_pDavo->IsSoundOpen())
        return true;
    const bool result = m_pDavo->OpenSound(true);
    stPlayResultParam param(PLAYRESULT_SOUND_SWITCHED, m_iWndIndex, 0);
    Report(param);
    return result;
}

// Returns false when the sound is already closed, so false means either nothing to do or a failed
// close.
bool CNetStreamLogic::CloseSound()
{
    if (!m_pDavo->IsSoundOpen())
        return false;
    const bool result = m_pDavo->OpenSound(false);
    stPlayResultParam param(PLAYRESULT_SOUND_SWITCHED, m_iWndIndex, 0);
    Report(param);
    return result;
}

// Any value other than 1 closes the sound.
void CNetStreamLogic::SwitchSound(int on)
{
    if (on == 1)
        OpenSound();
    else
        CloseSound();
}

// Gives 0 while stopped or connecting, without asking the player. Otherwise it scales the player's
// 0..65535 to a percent with integer division (65535 gives 100, 32768 gives 50) and caches the
// result.
int CNetStreamLogic::GetVolume()
{
    const int state = m_iPlayState;
    if (state == STATE_STOPPED || state == STATE_CONNECTING)
        return 0;
    const int percent = static_cast<int>(unsigned(m_pDavo->GetVolume()) * kMaxVolume / kPlayerMaxVolume);
    m_iVolume = percent;
    return percent;
}

bool CNetStreamLogic::DoSetVolume(int percent)
{
    TressicLog(TRESSIC_INFO, kModule, "[%s (%d)] : --------------------set volume-----------------------",
               "DoSetVolume", __LINE__);
    // The player's scale holds only 0..100 percent.
    percent = std::max(0, std::min(kMaxVolume, percent));
    // For example, 50 percent gives 0.5 × 65535 = 32767.5, which the cast truncates to 32767.
    const auto volume = static_cast<unsigned short>(float(percent) / kMaxVolume * kPlayerMaxVolume);
    stPlayResultParam param(PLAYRESULT_VOLUME_SET, m_iWndIndex, 0);
    // The cached percent changes only on success. The report is sent either way and carries the
    // SDK error on failure.
    const bool ok = m_pDavo->SetVolume(volume);
    if (ok) {
        m_iVolume = percent;
    } else {
        logLastError();
        param.iErrorCode = CTesmarWapper::Tesmar_GetLastErrorCode_SDK();
    }
    Report(param);
    return ok;
}

// Closes the player's sound without touching the override flags, so GetSoundPreference is
// unchanged by a talk.
void CNetStreamLogic::DoStartVoiceTalk()
{
    CloseSound();
    TressicLog(TRESSIC_INFO, kModule, "[%s (%d)] : --------------------start talk-----------------------",
               "DoStartVoiceTalk", __LINE__);
    const stBoundChannel bound = GetBoundChannel();
    if (m_tesmar.Tesmar_StartVoiceTalkEx_SDK(bound.strDeviceSerial, bound.iChannelNo) == 0) {
        TressicLog(TRESSIC_INFO, kModule, "[%s (%d)] : start talk success", "DoStartVoiceTalk", __LINE__);
        return;
    }
    // Only a failed start clears the talking flag here.
    m_bTalking = false;
    stPlayResultParam param(PLAYRESULT_TALK_START_FAILED, m_iWndIndex, CTesmarWapper::Tesmar_GetLastErrorCode_SDK());
    Report(param);
    TressicLog(TRESSIC_ERROR, kModule, "[%s (%d)] : start talk failed，Tesmar_StartVoiceTalkEx failed:%s",
               "DoStartVoiceTalk", __LINE__, CTesmarWapper::GetLastErrorText().c_str());
}

// With reopen, the sound is opened before the talk is stopped. The SDK's stop result is only
// logged, never reported.
void CNetStreamLogic::DoStopVoiceTalk(bool reopen)
{
    if (reopen)
        OpenSound();
    TressicLog(TRESSIC_INFO, kModule, "[%s (%d)] : --------------------end talk-----------------------",
               "DoStopVoiceTalk", __LINE__);
    if (m_tesmar.Tesmar_StopVoiceTalk_SDK() == 0)
        TressicLog(TRESSIC_INFO, kModule, "[%s (%d)] : end talk success", "DoStopVoiceTalk", __LINE__);
    else
        TressicLog(TRESSIC_ERROR, kModule, "[%s (%d)] : end talk failed，Tesmar_StopVoiceTalk failed:%s",
                   "DoStopVoiceTalk", __LINE__, CTesmarWapper::GetLastErrorText().c_str());
}

bool CNetStreamLogic::slot_OpenSound()
{
    m_bSoundOverride = true;
    m_bSoundOverrideSet = true;
    return OpenSound();
}

bool CNetStreamLogic::slot_CloseSound()
{
    m_bSoundOverride = false;
    m_bSoundOverrideSet = true;
    return CloseSound();
}

int CNetStreamLogic::slot_GetVolume()
{
    return GetVolume();
}

bool CNetStreamLogic::slot_SetVolume(int iVolume)
{
    return DoSetVolume(iVolume);
}

// Kind 0 applies: the sound switches only for 0 or 1, while the volume is always set after
// clamping. Kind 1 fills the command with the current volume, sound state and window. Any other
// kind does nothing, and the answer is always true.
bool CNetStreamLogic::slot_OpCmd(stCmd &stVolCmd)
{
    if (stVolCmd.iKind == 0) {
        if (stVolCmd.iSoundOn == 0 || stVolCmd.iSoundOn == 1)
            SwitchSound(stVolCmd.iSoundOn);
        DoSetVolume(stVolCmd.iVolume);
    } else if (stVolCmd.iKind == 1) {
        stVolCmd.iVolume = GetVolume();
        stVolCmd.iSoundOn = m_pDavo->IsSoundOpen() ? 1 : 0;
        stVolCmd.iWndIndex = m_iWndIndex;
    }
    return true;
}

// A running talk is stopped first, which reopens the sound. Only modes 0 and 1 change the session
// setting, and DoStartVoiceTalk then closes the sound again.
void CNetStreamLogic::slot_StartVoiceTalk(TAG_TALK_MODE mode)
{
    DoStopVoiceTalk(true);
    if (mode == TALK_MODE_0 || mode == TALK_MODE_1)
        m_tesmar.Tesmar_SetSessionConfig_SDK(kSessionTalkMode, mode);
    DoStartVoiceTalk();
}

void CNetStreamLogic::slot_StopVoiceTalk()
{
    DoStopVoiceTalk(true);
}
