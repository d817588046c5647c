// Snapshot of one play engine's state.
#pragma once

#include <QMetaType>
#include <ctime>

struct stPlayOperStatus {
    int iModel = 0; // 0 live view, 1 playback
    bool bAutoCapture = false;
    bool bRecording = false;
    bool bTalking = false;
    bool bInstantPlaying = false;
    int iVolume = 0;
    time_t tPlayTime = 0;
    int iPlayState = 0; // 0 stopped, 1 playing, 2 connecting, 3 paused
    int iPlayScale = 0;
    bool bAnyRecording = false;
    bool bFirstData = false;
    int iVideoLevel = 0;
    int iValue = 0;
    bool bInstantFlag = false;
    bool bFishEye = false;
    bool bSoundOpen = false;
    bool bIntelligent = false;
    bool bMdetection = false;
    bool bDownloading = false;
    // Filled by the main window from the device details for the right-click
    // menu.
    bool bCanDownload = false;
    bool bCorridorSupported = false;
    bool bCorridorOn = false;
};

Q_DECLARE_METATYPE(stPlayOperStatus)
