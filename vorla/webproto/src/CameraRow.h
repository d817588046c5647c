// The one reader of a camera's fields, from the page's play arguments or from
// a row of a channel list answer. The device type differs per caller (number,
// text or both) and stays with it.
#pragma once

#include "stCameraInfo.h"

#include <QJsonObject>

namespace webproto {

enum class CameraSource {
    // Play arguments: every field is written, a missing or mistyped one with
    // its default (empty, 0), and each read is logged. The validate code is
    // decrypted unless "codeIsEncrypt" is 0.
    Arguments,
    // A list answer's row: only fields present with the right type are
    // written, quietly; a validate code is always decrypted.
    AnswerRow,
};

// Reads the camera's identity, names, encryption, validate code and device
// class, and stamps the parse tick.
void ReadCamera(const QJsonObject &obj, CameraSource source, stCameraInfo &camera);

} // namespace webproto
