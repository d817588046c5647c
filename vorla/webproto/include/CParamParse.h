// JSON codec between the main window and the web page: splits the page's
// commands and reads their arguments into records. Stateless; any thread.
#pragma once

#include "FieldReaders.h"

#include "MainWindowRecords.h"
#include "stCameraInfo.h"
#include "stCmd.h"
#include "stDevDetailInfo.h"
#include "stPlayResultParam.h"
#include "stPlaybackCtrlInfo.h"
#include "stPointFrame.h"
#include "stRecordFrame.h"
#include "stVideoInfoCollection.h"

#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct stInitParam;
struct stCaptureParam;

class CParamParse {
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
    static bool ParsePreviewParam(QString arguments, stCameraInfo &camera)
    {
        return ParsePreviewParam(arguments, &camera);
    }
    static bool ParsePlaybackParam(QString arguments, stCameraInfo &camera)
    {
        return ParsePlaybackParam(arguments, &camera);
    }
    static bool ParsePoolPlayParam(QString arguments, stChannelPageParam &param)
    {
        return ParsePoolPlayParam(arguments, &param);
    }
    static bool ParseCaptureParam(QString arguments, stCaptureParam &param)
    {
        return ParseCaptureParam(arguments, &param);
    }
    static bool ParseVolumeParam(QString arguments, stCmd &cmd) { return ParseVolumeParam(arguments, &cmd); }
    static bool ParseTalkParam(QString arguments, stCmd &cmd) { return ParseTalkParam(arguments, &cmd); }
    static bool ParseTimeRecordOrders(QString arguments, stCmd &cmd, std::vector<stTimeEventInfo> &events)
    {
        return ParseTimeRecordOrders(arguments, &cmd, events);
    }

    // ---- Device XML API through the cloud passthrough ----
    static QString BuildCorridorXml(bool enabled);
    static QString BuildPosition3DXml(stPointFrame rect);
    // "<base>/TOVEK/Image/channels/<n>/capabilities", ".../corridor", and the
    // direct or proxy 3D positioning address (rect.bDirect chooses).
    static QString BuildCapabilitiesUrl(const QString &base, int channelNo);
    static QString BuildCorridorUrl(const QString &base, int channelNo);
    static QString BuildPosition3DUrl(const QString &base, int channelNo, bool direct);
    // The three header lines of every device request. False, with no lines,
    // when the token or the serial holds a control character: they go into
    // the request head verbatim.
    static bool BuildDeviceXmlHeaders(const QString &accessToken, const QString &deviceSerial,
                                      std::vector<std::string> &headers);
    // "ResponseStatus" with "statusCode" 0.
    static bool ParseCorridorResponse(QString answer);
    static bool ParsePosition3DResponse(QString answer);
    // The root's first child element holds exactly "true" (surrounding white space aside).
    static bool ParseCorridorXml(QString answer);
    // The root has a direct child element "corridor".
    static bool ParseCapabilitiesXml(QString answer);

    // ---- JSON of the cloud-stream SDK and the platform API ----
    // Appends the recorded files as segments; entries with a time that does
    // not read are skipped. Nothing is appended on false.
    static bool ParseRecordFileList(QString json, RecordFrameVector *frames, bool merge);
    // True for any JSON object; the record is written only then, and its
    // quality list is replaced by the description's (empty without one).
    static bool ParseDeviceCapability(QString json, stDevDetailInfo *info);
    // {"code": "200"}.
    static bool ParseApiCode(QString json);

    // ---- Events to the page ----
    static QString ProgramVersion();
    static QString BuildWebEvent(QString eventName, QJsonObject arguments);
    static QString BuildFireInitResult();
    static QString BuildFireOcxVersion(QString version, QString pubkey);
    static QString BuildFirePluginMoved();
    static QString BuildFireTimeOrderEvent(QString posResultId);
    // "type" is always 0: the page recognises a capture answer by it. A failed
    // capture is sent with an empty "picUrl" and empty texts.
    static QString BuildFireOcxCapture(QString picUrl, QString channelName, QString channelId, int64_t playTime,
                                       QString storeName, QString storeId);
    static QString BuildFireCaptureData(QString data);
    static QString BuildFireOcxVolumeInfo(const stCmd &cmd);
    // "state": 1 running, 0 ended for whatever reason (the page knows no other
    // value, so anything but kDownloadRunning is sent as 0).
    enum { kDownloadEnded = 0, kDownloadRunning = 1 };
    static QString BuildFireDownloadState(int state);
    static QString BuildFireWndCount(int wndNum);
    static QString BuildFireWndInfo(int wndId, int status, QString channelId);
    static QString BuildFireWndCloseData(int wndId, QString channelId);

    // ---- Play-state, log and statistics events ----
    // Empty text when a time does not read as "yyyy-MM-dd hh:mm:ss".
    static QString BuildNotifyEventOrders(QString startTime, QString endTime, QString channelId);
    static QString BuildNotifyPlayKeepLive(const stPlayResultParam &result);
    static QString BuildNotifyPlayEvent(const ST_VIDEO_LOG &log);
    static QString BuildNotifyPlaySucess(const ST_VIDEO_LOG &log);
    static QString BuildNotifyTalkStatus(const ST_VIDEO_LOG &log);
    static QString BuildPlayChannelChanged(const ST_VIDEO_LOG &log);
    static QString BuildFireVideoEventLog(const stVideoEventLog &log);
    static QString BuildPlaybackCtrlCallback(stPlaybackCtrlInfo info);
    static QString BuildFireVideoInfoCollection(stVideoInfoCollection info);
    static QString BuildFireVideoInfoError(stVideoInfoCollection info);
    static QString BuildFirePickInfo(const stPickInfo &pick);

    // ---- Business REST requests through the page ----
    static QString BuildFireTransFunction(QString method, QString url, QString callBack, QString majorKey,
                                          QJsonObject body, QString storeId);
    // Empty text (nothing to send) when neither group nor store id is set.
    static QString BuildGetChannelsByPage(const stChannelPageParam &param);
    static QString BuildGetPresetList(QString channelId, QString storeId);
    static QString BuildAddPreset(const stPresetInfo &preset);
    static QString BuildUpdatePreset(const stPresetInfo &preset);
    static QString BuildDeletePreset(const stPresetInfo &preset);
    static QString BuildMovePreset(const stPresetInfo &preset);
    static QString BuildSetKeepWatch(const stPresetInfo &preset);
    static QString BuildDelKeepWatch(const stPresetInfo &preset);
    static QString BuildDayOfRecord(QString deviceSerial, int year, int monthOfYear, int channelNo, int videoType);
    static QString BuildGetVideoParam(QString channelId);
    static QString BuildSetVideoParam(const stVideoParam &param);
    static QString BuildPtz3DZoom(const stPointFrame &rect);
    static QString BuildManualWiper(QString channelId);
    // The allowed replay periods of a channel's day; url receives the
    // relative URL, which is also the key its answer is matched by.
    static QString BuildLimitedTimeUrl(QString channelId, int64_t dayStartMs, QString &url);
    // Paged form when the configuration says so (a fresh key is written into
    // the query), else the plain form.
    static QString BuildTimeOrdersRequest(stTimeOrdersParam &query);
    static QString BuildGetTimeOrdersV1(QString channelId, QString startTime, QString endTime, QString storeId);
    static QString BuildGetTimeOrdersV2(stTimeOrdersParam &query);
    static QString BuildGetAlarmTypes();
    // Empty text when a time does not read as "yyyy-MM-dd hh:mm:ss".
    static QString BuildGetAlarmMsgOrders(const QString &startTime, const QString &endTime, const QString &channelId);
    static bool BuildAlarmMsgBody(const QString &startTime, const QString &endTime, const QString &channelId,
                                  QJsonObject &body);
    // A query value as it goes into a URL.
    static QString EncodeQueryValue(const QString &value);

    // ---- Business REST results ----
    // Splits the arguments of "TransFunctionResult"; the outputs are cleared first.
    static bool ParseTransResult(QString arguments, QString &callBack, QString &majorKey, QString &response);
    // The request's "url" as the program sent it; empty when there is none.
    static QString ParseTransRequest(QString arguments);
    // Whether a "GetTimeOrders" answer belongs to the paged request form,
    // told by the URL the request went out with.
    static bool IsPagedTimeOrdersUrl(const QString &url);

    static bool ParseResultCode(QString response, stTransResponseBase &result);
    static bool ParseManualWiperResult(QString response);
    static bool ParseChannelsByPage(QString response, stChannelPageInfo &page, stTransResponseBase &result,
                                    const int &videoLevel);
    static bool ParsePresetList(QString response, PresetInfoMap &presets, stTransResponseBase &result);
    static bool ParseVideoParam(QString response, stVideoParam &param, stTransResponseBase &result);
    static bool ParseDayOfResult(QString response, stMonthRecordInfo &month, stTransResponseBase &result);
    // One page of a paged POS-order sequence, checked against the key of the
    // current query. A stale answer (a key that is set and differs) leaves
    // everything untouched and sets *stale. An answer that is not a valid
    // page with "success" true appends nothing and sets page.lastPage, which
    // ends the sequence. Otherwise the page's paging fields and key are
    // replaced, its orders appended, and the result is true.
    static bool ParsePagedTimeOrders(QString response, stPosOrderPage &page, stTransResponseBase &result,
                                     const QString &queryKey, bool *stale = nullptr);
    static bool ParsePlainTimeOrders(QString response, std::vector<stPosOrderInfo> &orders,
                                     stTransResponseBase &result);
    static bool ParseAlarmTypes(QString response, std::vector<stAlarmTypeInfo> &types, stTransResponseBase &result);
    static bool ParseAlarmMsgOrders(QString response, std::vector<stTimeEventInfo> &events,
                                    stTransResponseBase &result);
    // The allowed segments of a "LimitedTime" answer; true when it had a "data" array.
    static bool ParseLimitedTime(QString response, RecordFrameVector &limited);
};
