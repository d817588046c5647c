// One saved file of the saved-file notice.
#pragma once

#include <QString>

struct stMsgBoxFile {
    int kind = 0;      // MsgBoxPop::kPicture or MsgBoxPop::kRecording
    QString folder;    // without a trailing "/"
    QString fileName;  // the name alone
    QString thumbnail; // what a recording's thumbnail is loaded from (the name)
};
