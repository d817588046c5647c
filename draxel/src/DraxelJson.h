// Page-facing text helpers of the host control: the frame request of
// OCX_SetFrame, the percent-decoding of a web request's "arguments", and the
// pipe id of a start.
#pragma once

#include <QString>

struct ST_FRAME_REQ {
    int iExeType = 0; // 1: the video program
    bool bDestroyPre = true;
    bool bEmbed = true;
};

// Reads a frame request. False (with the failure logged) when the text is not
// a JSON object or does not name "preview" in "ocxName".
bool ParseSetFrame(const QString &strJson, ST_FRAME_REQ &req);

// Replaces a percent-encoded "arguments" string with the object it encodes and
// returns the document as indented JSON; any other text comes back unchanged.
QString UrlDecode(const QString &strJson);

// A fresh GUID text in braces, upper-case: the name of one start's pipe.
QString MakePipeId();
