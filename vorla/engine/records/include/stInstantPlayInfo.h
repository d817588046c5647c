// State of instant replay.
#pragma once

#include <QString>

// Held by value inside stInstantRequst and stPlayResultParam, so each request and result carries
// its own copy.
struct stInstantPlayInfo {
    bool bPlaying = false;
    bool bFrameMode = false;
    bool bFileReady = false;
    int iPlayedTime = 0;
    int iTotalTime = 0;
    int iCurrentFrame = 0;
    int iTotalFrame = 0;
    QString strInfo;
};
