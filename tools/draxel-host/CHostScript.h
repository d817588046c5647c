// The test host's script: one command per line, "#" starts a comment.
//
//   init JSON          PVX_Init (initialisation parameters, then show window)
//   preview JSON       PVX_StartPreview
//   playback JSON      PBX_StartPlayback
//   snap JSON          PVX_webSnap
//   stoppreview        PVX_StopAllPreview
//   stopplayback       PBX_StopAllPlayback
//   mode N             PVX_ChangePlayModel
//   request JSON       requestInterface (a web request; "arguments" may be percent-encoded)
//   frame JSON         OCX_SetFrame
//   release            OCX_Release (ends the video program)
//   status             prints the host's state as one JSON line (with the ms since start)
//   screenshot [FILE]  saves a picture of the host's window (the program embedded) now;
//                      without FILE into the --screenshot file, which then
//                      is not taken again at the end
//   wait MS            pauses the script
//   expect NAME [MS]   waits for an event whose "eventName" is NAME (default 10000 ms); fails the run otherwise
//   pictures N [MS]    waits until N play windows of the program show a picture on the screen (default
//                      10000 ms); fails the run otherwise
//   quit               ends the run (releasing the control)
//
// The page's answers to the program's business requests ("FireTransFunction";
// NAME is the request's callback name, or * for every name without a rule
// of its own; a rule holds until "normal"):
//   delay NAME MS      answers NAME after MS milliseconds
//   drop NAME          never answers NAME
//   error NAME CODE [MESSAGE]  answers NAME with that code and message and no data
//   empty NAME         answers NAME with an empty list
//   stale NAME         answers NAME with another key (paged POS orders) or
//                      for another address (everything else)
//   normal NAME        answers NAME as the service would again
//   page on|off        the page answers at all (default on)
//   posinterval S      one POS order every S seconds of a channel's time (default 60)
#pragma once

#include <QString>
#include <QStringList>

struct ST_SCRIPT_LINE {
    int iLine = 0;
    QString strVerb;
    QString strArg;
};

class CHostScript {
public:
    // Parses one line; false for a blank or comment line. *pError is set for
    // a line that is not understood.
    static bool ParseLine(const QString &strText, int iLine, ST_SCRIPT_LINE &out, QString *pError);
    static QStringList Verbs();

private:
    static QString PageRuleProblem(const QString &verb, const QString &arg);
};
