// Moving a camera of a directly managed device to a preset: one POST to the
// platform's preset control. It runs on a pool thread, because the HTTP
// client may wait for its time-outs, and its outcome is only logged. The
// access token goes only to a platform address the address rule admits.
#pragma once

#include <QFuture>
#include <QString>

#include <string>

class CDevicePresetCall {
public:
    struct Request {
        QString platAddr;
        QString accessToken;
        QString platformId;
        QString deviceSerial;
        QString channelCode;
        int presetIndex = 0;
    };

    enum class Outcome {
        Done,           // the platform answered code 200
        Refused,        // the platform address is not one the token may go to
        TransferFailed, // the HTTP client's failure
        ApiFailed,      // an answer without code 200
    };

    static constexpr int kCommandPreset = 130;

    // The request with the configuration's address and credentials.
    static Request FromConfig(const QString &deviceSerial, const QString &channelCode, int presetIndex);

    // Empty when the address is not admitted.
    static QString BuildUrl(const QString &platAddr);
    // "accessToken=..&platformId=..&deviceId=..&channelId=..&cmd=130&size=N",
    // every value percent-encoded.
    static std::string BuildBody(const Request &request);

    // Makes the call on the calling thread.
    static Outcome Call(const Request &request);
    // Makes the call on Qt's pool; the future is for tests.
    static QFuture<Outcome> Start(const Request &request);

    // A CA bundle used instead of the system store (tests).
    static void SetCaFile(const std::string &path);
};
