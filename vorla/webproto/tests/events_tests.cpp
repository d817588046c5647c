/*
 * Checks the CParamParse builders for the JSON events sent to the page. Each event is an object
 * with eventName and an arguments object, serialized indented, with keys in sorted order and a
 * trailing newline. Expected texts are compared whole, so key order, indentation and value types
 * are fixed exactly. Tests under the StatsEvents alias of AppDirFixture call SetSwitches, where a
 * false argument makes one group of builders return empty text. Other cases cover local-time
 * conversion, play-mode names and how statistics records map onto their biz members.
 */
#include "CParamParse.h"

#include "AppDirFixture.h"

#include <QDateTime>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Converts to UTF-8 std::string so built events compare by content against the UTF-8 literals,
// Chinese texts included.
std::string S(const QString &s)
{
    return s.toStdString();
}

using StatsEvents = AppDirFixture;

// Each timing field gets a distinct number, so the expected JSON shows which field feeds which biz
// member. Only iFunType varies between callers.
stVideoInfoCollection StreamRecord(int funType)
{
    stVideoInfoCollection r;
    r.strLc = "9_4_0030";
    r.strEty = "stream";
    r.strEt = "1714528800000";
    r.strV = "preView";
    r.stStream.strLqVersion = "3.1";
    r.stStream.iTermType = 13;
    r.stStream.iVideoLevel = 2;
    r.stStream.iDeviceType = 1;
    r.stStream.strDeviceModel = "M1";
    r.stStream.strDeviceSerial = "D1";
    r.stStream.strCameraNo = "1";
    r.stStream.iFunType = funType;
    r.stStream.iInfoTime = 10;
    r.stStream.iLeadTime = 20;
    r.stStream.iStreamTime = 30;
    r.stStream.iDecodeTime = 40;
    return r;
}

} // namespace

// Values are placed as given and only JSON escaping applies: a quote in a channel id comes out as
// \" and Chinese texts pass through unescaped.
TEST(PageEvents, ExactTexts)
{
    struct Case {
        QString text;
        const char *expected;
    } cases[] = {
        {CParamParse::BuildFireInitResult(),
         "{\n    \"arguments\": {\n        \"bSuccess\": true\n    },\n    \"eventName\": \"FireInitResult\"\n}\n"},
        {CParamParse::BuildFireOcxVersion("V1.2.3.4", ""),
         "{\n    \"arguments\": {\n        \"configKeys\": [\n            \"biz.vashe.apiPrefix\",\n"
         "            \"qv.domain\",\n            \"qv.authDomain\"\n        ],\n        \"pubkey\": \"\",\n"
         "        \"version\": \"V1.2.3.4\"\n    },\n    \"eventName\": \"FireOcxVersion\"\n}\n"},
        {CParamParse::BuildFirePluginMoved(),
         "{\n    \"arguments\": {\n        \"Slidermoved\": true\n    },\n    \"eventName\": \"FirePluginMoved\"\n}\n"},
        {CParamParse::BuildFireTimeOrderEvent("p-9"),
         "{\n    \"arguments\": {\n        \"posResultId\": \"p-9\"\n    },\n"
         "    \"eventName\": \"FireTimeOrderEvent\"\n}\n"},
        {CParamParse::BuildFireOcxCapture("https://x/a.jpg", "门口", "c1", 1714528800, "店", "s1"),
         "{\n    \"arguments\": {\n        \"channelId\": \"c1\",\n        \"channelName\": \"门口\",\n"
         "        \"picUrl\": \"https://x/a.jpg\",\n        \"playTime\": 1714528800,\n        \"storeId\": \"s1\",\n"
         "        \"storeName\": \"店\",\n        \"type\": 0\n    },\n    \"eventName\": \"FireOcxCapture\"\n}\n"},
        // A failed capture: same members, "type" still 0, empty texts.
        {CParamParse::BuildFireOcxCapture("", "", "", 1714528800, "", ""),
         "{\n    \"arguments\": {\n        \"channelId\": \"\",\n        \"channelName\": \"\",\n"
         "        \"picUrl\": \"\",\n        \"playTime\": 1714528800,\n        \"storeId\": \"\",\n"
         "        \"storeName\": \"\",\n        \"type\": 0\n    },\n    \"eventName\": \"FireOcxCapture\"\n}\n"},
        {CParamParse::BuildFireCaptureData("QUJD"),
         "{\n    \"arguments\": {\n        \"data\": \"QUJD\"\n    },\n    \"eventName\": \"FireCaptureData\"\n}\n"},
        {CParamParse::BuildFireDownloadState(CParamParse::kDownloadRunning),
         "{\n    \"arguments\": {\n        \"state\": 1\n    },\n    \"eventName\": \"FireDownloadState\"\n}\n"},
        {CParamParse::BuildFireDownloadState(CParamParse::kDownloadEnded),
         "{\n    \"arguments\": {\n        \"state\": 0\n    },\n    \"eventName\": \"FireDownloadState\"\n}\n"},
        {CParamParse::BuildFireWndCount(9),
         "{\n    \"arguments\": {\n        \"type\": 2,\n        \"wndNum\": 9\n    },\n"
         "    \"eventName\": \"FireWndCount\"\n}\n"},
        {CParamParse::BuildFireWndInfo(3, 0, "c1"),
         "{\n    \"arguments\": {\n        \"channelId\": \"\",\n        \"status\": 0,\n        \"type\": 1,\n"
         "        \"wndId\": 3\n    },\n    \"eventName\": \"FireWndInfo\"\n}\n"},
        {CParamParse::BuildFireWndInfo(3, 1, "c1"),
         "{\n    \"arguments\": {\n        \"channelId\": \"c1\",\n        \"status\": 1,\n        \"type\": 1,\n"
         "        \"wndId\": 3\n    },\n    \"eventName\": \"FireWndInfo\"\n}\n"},
        {CParamParse::BuildFireWndCloseData(2, "c\"1"),
         "{\n    \"arguments\": {\n        \"channelId\": \"c\\\"1\",\n        \"wndId\": 2\n    },\n"
         "    \"eventName\": \"FireWndCloseData\"\n}\n"},
    };
    // The version event lists three fixed config keys beside the given version and pubkey.
    // FireWndInfo sends an empty channelId when status is 0 and the given one when it is 1.
    // FireWndCount and FireWndInfo carry the fixed types 2 and 1.
    for (const auto &c : cases)
        EXPECT_EQ(S(c.text), c.expected);

    // The volume event takes index from iWndIndex, channelId from strParam3, volumeSwitch from
    // iSoundOn and volume from iVolume.
    stCmd cmd;
    cmd.iWndIndex = 1;
    cmd.strParam3 = "c1";
    cmd.iSoundOn = 0;
    cmd.iVolume = 35;
    EXPECT_EQ(
        S(CParamParse::BuildFireOcxVolumeInfo(cmd)),
        "{\n    \"arguments\": {\n        \"channelId\": \"c1\",\n        \"index\": 1,\n"
        "        \"volume\": 35,\n        \"volumeSwitch\": 0\n    },\n    \"eventName\": \"FireOcxVolumeInfo\"\n}\n");

    // The page knows only 1 (running) and 0 (ended): any other state is an end.
    for (int state : {-1, 2, 7})
        EXPECT_EQ(CParamParse::BuildFireDownloadState(state), CParamParse::BuildFireDownloadState(0)) << state;
}

// The version is "V" followed by four dot-separated decimal numbers.
TEST(PageEvents, VersionTextForm)
{
    EXPECT_TRUE(QRegExp("V\\d+\\.\\d+\\.\\d+\\.\\d+").exactMatch(CParamParse::ProgramVersion()));
}

TEST_F(StatsEvents, NotifyFamily)
{
    // TZ is CST-8 for this test program.
    EXPECT_EQ(S(CParamParse::BuildNotifyEventOrders("2024-05-01 10:00:00", "2024-05-01 10:00:01", "c1")),
              "{\n    \"arguments\": {\n        \"EventOrders\": {\n            \"channelId\": \"c1\",\n"
              "            \"endTime\": \"1714528801000\",\n            \"startTime\": \"1714528800000\"\n"
              "        }\n    },\n    \"eventName\": \"NotifyEvent\"\n}\n");
    // Beyond 2038 the milliseconds are still right.
    const QString late = CParamParse::BuildNotifyEventOrders("2040-01-01 00:00:00", "2040-01-01 00:00:00", "c");
    // The expected number is computed with the same format and local zone, so it matches whatever
    // zone the program runs in.
    EXPECT_NE(late.indexOf(QString::number(
                  QDateTime::fromString("2040-01-01 00:00:00", "yyyy-MM-dd hh:mm:ss").toMSecsSinceEpoch())),
              -1);
    // A time that does not read gives nothing to send, never a made-up time.
    EXPECT_TRUE(CParamParse::BuildNotifyEventOrders("", "2024-05-01 10:00:00", "c1").isEmpty());
    EXPECT_TRUE(CParamParse::BuildNotifyEventOrders("2024-05-01 10:00:00", "2024-13-01 10:00:00", "c1").isEmpty());

    // The keep-alive event takes channelId from stDevDetail.strExtra2, playMode from iParam as a
    // number, and the serial and channel from stDevDetail.
    stPlayResultParam r;
    r.iWndIndex = 2;
    r.iParam = 1;
    r.stDevDetail.strExtra2 = "c1";
    r.stDevDetail.strDevSerial = "D1";
    r.stDevDetail.iChannelNo = 4;
    EXPECT_EQ(S(CParamParse::BuildNotifyPlayKeepLive(r)),
              "{\n    \"arguments\": {\n        \"PlayKeepLive\": {\n            \"ChannelNo\": 4,\n"
              "            \"DevSerial\": \"D1\",\n            \"channelId\": \"c1\",\n            \"index\": 2,\n"
              "            \"playMode\": 1\n        }\n    },\n    \"eventName\": \"NotifyEvent\"\n}\n");

    // playMode 5 is outside the named modes and is sent as "default". This flat NotifyEvent
    // carries no optResult, channel number or serial.
    ST_VIDEO_LOG log;
    log.index = 1;
    log.channelId = "c1";
    log.playMode = 5;
    log.optResult = 2;
    log.channelNo = 3;
    log.devSerial = "D1";
    EXPECT_EQ(S(CParamParse::BuildNotifyPlayEvent(log)),
              "{\n    \"arguments\": {\n        \"channelId\": \"c1\",\n        \"index\": 1,\n"
              "        \"playMode\": \"default\"\n    },\n    \"eventName\": \"NotifyEvent\"\n}\n");
    // playMode 1 is named "playback". PlaySucess and TalkStatus nest their members under a named
    // object, and of the two only TalkStatus adds optResult, ChannelNo and DevSerial.
    log.playMode = 1;
    EXPECT_EQ(S(CParamParse::BuildNotifyPlaySucess(log)),
              "{\n    \"arguments\": {\n        \"PlaySucess\": {\n            \"channelId\": \"c1\",\n"
              "            \"index\": 1,\n            \"playMode\": \"playback\"\n        }\n    },\n"
              "    \"eventName\": \"NotifyEvent\"\n}\n");
    EXPECT_EQ(S(CParamParse::BuildNotifyTalkStatus(log)),
              "{\n    \"arguments\": {\n        \"TalkStatus\": {\n            \"ChannelNo\": 3,\n"
              "            \"DevSerial\": \"D1\",\n            \"channelId\": \"c1\",\n            \"index\": 1,\n"
              "            \"optResult\": 2\n        }\n    },\n    \"eventName\": \"NotifyEvent\"\n}\n");
    // playMode 0 is named "preview". PlayChannelChanged sends just channelId and playMode, without
    // index.
    log.playMode = 0;
    EXPECT_EQ(S(CParamParse::BuildPlayChannelChanged(log)),
              "{\n    \"arguments\": {\n        \"channelId\": \"c1\",\n        \"playMode\": \"preview\"\n    },\n"
              "    \"eventName\": \"PlayChannelChanged\"\n}\n");
}

// The event log copies the start and end texts as given for logType 1.
TEST_F(StatsEvents, LogsAndControl)
{
    stVideoEventLog log;
    log.deviceSerial = "D1";
    log.channelNo = 2;
    log.channelId = "c1";
    log.logType = 1;
    log.startTime = "2024-05-01 10:00:00";
    log.endTime = "2024-05-01 10:05:00";
    EXPECT_EQ(S(CParamParse::BuildFireVideoEventLog(log)),
              "{\n    \"arguments\": {\n        \"channelId\": \"c1\",\n        \"channelNo\": 2,\n"
              "        \"deviceSerial\": \"D1\",\n        \"endTime\": \"2024-05-01 10:05:00\",\n"
              "        \"logType\": 1,\n        \"startTime\": \"2024-05-01 10:00:00\"\n    },\n"
              "    \"eventName\": \"FireVideoEventLog\"\n}\n");
    // logType 3 sends both times as empty strings whatever the record holds.
    log.logType = 3;
    const QString untimed = CParamParse::BuildFireVideoEventLog(log);
    EXPECT_NE(untimed.indexOf("\"endTime\": \"\""), -1);
    EXPECT_NE(untimed.indexOf("\"startTime\": \"\""), -1);

    // curTime is the time_t written as decimal text. 2208988800 is beyond the signed 32-bit range,
    // so the digits must come out whole.
    stPlaybackCtrlInfo ctrl;
    ctrl.strDeviceSerial = "D1";
    ctrl.iChannelNo = 1;
    ctrl.strChannelId = "c1";
    ctrl.iCtrlType = 3;
    ctrl.tCurTime = static_cast<time_t>(2208988800LL); // 2040
    EXPECT_EQ(S(CParamParse::BuildPlaybackCtrlCallback(ctrl)),
              "{\n    \"arguments\": {\n        \"channelId\": \"c1\",\n        \"channelNo\": 1,\n"
              "        \"ctrlType\": 3,\n        \"curTime\": \"2208988800\",\n        \"deviceSerial\": \"D1\"\n"
              "    },\n    \"eventName\": \"PlaybackCtrlCallback\"\n}\n");

    // With the second argument false, PlayChannelChanged and FireVideoEventLog return empty text.
    // The play notification, playback control and pick builders still produce theirs.
    SetSwitches(true, false, true);
    EXPECT_TRUE(CParamParse::BuildPlayChannelChanged(ST_VIDEO_LOG()).isEmpty());
    EXPECT_TRUE(CParamParse::BuildFireVideoEventLog(log).isEmpty());
    EXPECT_FALSE(CParamParse::BuildNotifyPlaySucess(ST_VIDEO_LOG()).isEmpty());
    EXPECT_FALSE(CParamParse::BuildPlaybackCtrlCallback(ctrl).isEmpty());
    EXPECT_FALSE(CParamParse::BuildFirePickInfo(stPickInfo()).isEmpty());
}

// The stream record is flattened under biz with snake_case names and ocx_version from
// ProgramVersion. lc, ety, et and v sit at the top, and rt is sent empty.
TEST_F(StatsEvents, Statistics)
{
    const std::string version = CParamParse::ProgramVersion().toStdString();
    EXPECT_EQ(S(CParamParse::BuildFireVideoInfoCollection(StreamRecord(1))),
              "{\n    \"arguments\": {\n        \"biz\": {\n            \"decode_time\": 40,\n"
              "            \"device_camera_no\": \"1\",\n            \"device_model\": \"M1\",\n"
              "            \"device_serial\": \"D1\",\n            \"device_type\": 1,\n            \"fun_type\": 20,\n"
              "            \"info_time\": 10,\n            \"lead_time\": 20,\n            \"lq_version\": \"3.1\",\n"
              "            \"ocx_version\": \"" +
                  version +
                  "\",\n            \"stream_time\": 30,\n"
                  "            \"term_type\": 13,\n            \"video_level\": 2\n        },\n"
                  "        \"et\": \"1714528800000\",\n        \"ety\": \"stream\",\n        \"lc\": \"9_4_0030\",\n"
                  "        \"rt\": \"\",\n        \"v\": \"preView\"\n    },\n    \"eventName\": "
                  "\"FireVideoInfoCollection\"\n}\n");
    // iFunType 0 is sent as fun_type 10 and 1 as 20, while 2 leaves fun_type out.
    EXPECT_NE(CParamParse::BuildFireVideoInfoCollection(StreamRecord(0)).indexOf("\"fun_type\": 10"), -1);
    EXPECT_EQ(CParamParse::BuildFireVideoInfoCollection(StreamRecord(2)).indexOf("fun_type"), -1);

    // The error event takes its biz members from stError and leaves v out, so "never sent" does
    // not appear.
    stVideoInfoCollection e;
    e.strLc = "9_4_0098";
    e.strEty = "error";
    e.strEt = "1";
    e.strV = "never sent";
    e.stError.iErrorCode = 5;
    e.stError.strErrorMsg = "失败";
    e.stError.iChannelNo = 2;
    e.stError.strDeviceModel = "M";
    e.stError.strDeviceSerial = "D";
    e.stError.strSdkVersion = "sdk";
    e.stError.iPlayType = 1;
    EXPECT_EQ(
        S(CParamParse::BuildFireVideoInfoError(e)),
        "{\n    \"arguments\": {\n        \"biz\": {\n            \"channel_no\": 2,\n"
        "            \"device_model\": \"M\",\n            \"device_serial\": \"D\",\n"
        "            \"error_code\": 5,\n            \"error_msg\": \"失败\",\n"
        "            \"lq_sdk_version\": \"sdk\",\n            \"play_type\": 1\n        },\n"
        "        \"et\": \"1\",\n        \"ety\": \"error\",\n        \"lc\": \"9_4_0098\",\n        \"rt\": \"\"\n"
        "    },\n    \"eventName\": \"FireVideoInfoCollection\"\n}\n");

    // The pick event sends an empty biz and empty v, leaves extra out, and builds lc from a fixed
    // prefix plus the id padded to four digits. So 7 gives 0007, while 12345 stays whole.
    stPickInfo pick;
    pick.id = 7;
    pick.ety = "click";
    pick.et = "1714528800123";
    pick.extra = "not sent";
    EXPECT_EQ(S(CParamParse::BuildFirePickInfo(pick)),
              "{\n    \"arguments\": {\n        \"biz\": {\n        },\n        \"et\": \"1714528800123\",\n"
              "        \"ety\": \"click\",\n        \"lc\": \"9_4_0007\",\n        \"rt\": \"\",\n        \"v\": \"\"\n"
              "    },\n    \"eventName\": \"FireVideoInfoCollection\"\n}\n");
    pick.id = 12345;
    EXPECT_NE(CParamParse::BuildFirePickInfo(pick).indexOf("\"lc\": \"9_4_12345\""), -1);

    // With the first argument false, the three statistics builders return empty text.
    // PlayChannelChanged, governed by the second argument, is produced again.
    SetSwitches(false, true, true);
    EXPECT_TRUE(CParamParse::BuildFireVideoInfoCollection(StreamRecord(0)).isEmpty());
    EXPECT_TRUE(CParamParse::BuildFireVideoInfoError(e).isEmpty());
    EXPECT_TRUE(CParamParse::BuildFirePickInfo(pick).isEmpty());
    EXPECT_FALSE(CParamParse::BuildPlayChannelChanged(ST_VIDEO_LOG()).isEmpty());
}
