// JSON codec between the main window and the web page: splits the page's
// commands and reads their arguments into records. Stateless; any thread.
#pragma once

#include "FieldReaders.h"

#include "MainWindowRecords.h"
#include "stCameraInfo.h"
#include "stCmd.h"

#include <QJsonObject>
#include <QString>
#include <string>
#include <vector>

struct stInitParam;
struct stCaptureParam;

class CParamParse
{
public:
    // Splits {"funcName", "arguments"}. Both outputs are cleared first; the
    // argument text is the "arguments" object as indented JSON, empty when
    // there is no such object. False when the text is not a command.
    static bool ParseWebRequest(std::string request, std::string &funcName, std::string &arguments);

    // Copies the object under the key; false (output untouched) when there is none.
    static bool ReadObject(const QJsonObject &obj, QJsonObject &out, QString key);
    // The "value" of a {"key", "value"} entry whose key is the name, else the default.
    static QString ReadConfigValue(const QJsonObject &entry, const QString &name, const QString &def);

    // Plain text of a value the page sent RSA-encrypted as base64; empty when
    // it cannot be decrypted.
    static QString DecryptValue(QString value);
    // As above, but tells a failed decryption apart: false when a non-empty
    // value does not decrypt to a non-empty text.
    static bool TryDecryptValue(const QString &value, QString &plain);

    // Command arguments.
    static bool ParseInitParam(QString arguments, stInitParam *param);
    static bool ParsePreviewParam(QString arguments, stCameraInfo *camera);
    static bool ParsePlaybackParam(QString arguments, stCameraInfo *camera);
    static bool ParsePoolPlayParam(QString arguments, stChannelPageParam *param);
    static bool ParseCaptureParam(QString arguments, stCaptureParam *param);

    static bool ParseChangeModel(QString arguments, int *model);
    static bool ParseShowMainTool(QString arguments, int *show);
    static bool ParseShowSmallTool(QString arguments, int *show);
    static bool ParseSetLayout(QString arguments, int *layout);
    static bool ParseChangePosType(QString arguments, stOrderTypeParam *param);
    static bool ParseVolumeParam(QString arguments, stCmd *cmd);
    static bool ParseTalkParam(QString arguments, stCmd *cmd);
    static bool ParseTimeRecordOrders(QString arguments, stCmd *cmd, std::vector<stTimeEventInfo> &events);

    // Reference forms of the record parsers.
    static bool ParseInitParam(QString arguments, stInitParam &param) { return ParseInitParam(arguments, &param); }
    static bool ParsePreviewParam(QString arguments, stCameraInfo &camera) { return ParsePreviewParam(arguments, &camera); }
    static bool ParsePlaybackParam(QString arguments, stCameraInfo &camera) { return ParsePlaybackParam(arguments, &camera); }
    static bool ParsePoolPlayParam(QString arguments, stChannelPageParam &param) { return ParsePoolPlayParam(arguments, &param); }
    static bool ParseCaptureParam(QString arguments, stCaptureParam &param) { return ParseCaptureParam(arguments, &param); }
    static bool ParseVolumeParam(QString arguments, stCmd &cmd) { return ParseVolumeParam(arguments, &cmd); }
    static bool ParseTalkParam(QString arguments, stCmd &cmd) { return ParseTalkParam(arguments, &cmd); }
    static bool ParseTimeRecordOrders(QString arguments, stCmd &cmd, std::vector<stTimeEventInfo> &events)
    {
        return ParseTimeRecordOrders(arguments, &cmd, events);
    }
};
