// What the main window shows for each result the play engine reports for a
// window: one row per result code, read without any widget, so that the
// reaction to every code can be checked in a table.
//
// The window applies a reaction in a fixed order: status timer, waiting
// animation, error tip off, status text, error tip on, caption, recording
// indicator, tip; then the code's own follow-up step (`Follow`), then the
// common ending (failure report and repaint setting) unless `endEarly`.
//
// Thread contract: none (pure functions).
#pragma once

#include <QString>

class CPlayMsgTable {
public:
    enum Mode { kAnyMode = -1, kLive = 0, kPlayback = 1 };
    enum Switch { kKeep, kOn, kOff };
    // What opens the error tip after the status text.
    enum ErrorTip { kNoErrorTip, kErrorTipWithCode, kErrorTipZero, kErrorTipStopped };
    // The steps that need the window's own members.
    enum Follow {
        kNoFollow,
        kLiveStarted,     // repaint off, sub tool, timed tool bar, success events
        kLiveStopped,     // repaint on (state 0)
        kPlaybackStarted, // timed tool bar, sub tool
        kPlaybackStopped, // repaint on
        kRefreshStatus,   // re-read the selected window's status
        kNextSegment,
        kTalkStarted,
        kTalkStopped,
        kTalkFailed,
        kPictureSaved, // notice of the saved file, tool bar shown
        kReportCapture,
        kReportEmptyCapture,
        kVolumeSet,
        kSoundSwitched,
        kRefreshDevice,
        kFisheyeFailed,
        kKeepLive,
    };

    // What the window knows at the moment of the result.
    struct Input {
        int code = 0;
        int mode = 0; // 0 live view, 1 playback
        int errorCode = 0;
        QString errorText; // the settings file's text of errorCode
        QString title;     // store name + " " + channel name
        bool syncPlay = false;
        bool showPlayStopTip = true;
        bool talkTipShown = false; // the window's talk strip is up
        bool gridPlaying = false;  // the grid records state 1 for the window
        bool paused = false;       // the selected window's last status is paused
        bool pictureShown = false; // the window shows a picture of its play
    };

    struct Reaction {
        bool applies = false; // false: the code has no reaction in this mode
        Switch timer = kKeep;
        Switch waiting = kKeep;
        bool errorTipOff = false;
        bool setStatus = false;
        QString status;
        bool statusPlaying = true; // the grid's show flag
        // False: the window records the state but keeps showing its picture
        // (the status still goes into the report).
        bool statusShown = true;
        int state = 0;
        ErrorTip errorTip = kNoErrorTip;
        bool setCaption = false;
        QString caption; // the mode text beside the title
        bool recordIndicatorOff = false;
        int tipKind = 0; // 0: no tip
        QString tip;
        int tipMs = 0;
        Follow follow = kNoFollow;
        bool endEarly = false; // no common ending
        QString reportText;    // the text the failure report carries
    };

    static constexpr int kTipMs = 2000;
    static constexpr int kLongTipMs = 5000;
    // The error codes of a PTZ turn that reached its limit.
    static constexpr int kPtzLimitFirst = 510515;
    static constexpr int kPtzLimitLast = 510518;

    static Reaction React(const Input &in);
    // Whether the code's texts show the error text ("%s"): only then is it
    // worth looking up.
    static bool ShowsErrorText(int code);

    // "%d" becomes the error code, "%s" the error text, "%t" the title and
    // "%r" the translated text, in one pass (a text put in is not read again).
    static QString Format(const QString &format, const Input &in, const QString &translated = QString());
};
