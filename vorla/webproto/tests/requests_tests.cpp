/*
 * Pins the exact text of the request messages CParamParse builds for the FireTransFunction event.
 * Each message holds an arguments.request object with body, callBack, majorKey, method, storeId
 * and url, written as indented JSON with keys in alphabetical order. Request rebuilds that text by
 * hand, so a byte-for-byte comparison catches any change in key order, indentation or escaping.
 * RequestOf parses built text back so query encoding can be checked value by value. The
 * ConfiguredRequests fixture covers builders whose output follows CPublicConfig values and
 * switches.
 */
#include "CParamParse.h"

#include "AppDirFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegExp>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

using ConfiguredRequests = AppDirFixture;

// The expected text of a request, written out by hand in the writer's order.
std::string Request(const std::string &body, const char *callBack, const char *majorKey, const char *method,
                    const char *storeId, const std::string &url)
{
    // body is spliced in as already-indented JSON at the request's nesting depth, and the whole
    // text ends with a newline after the closing brace.
    return "{\n    \"arguments\": {\n        \"request\": {\n            \"body\": " + body +
           ",\n            \"callBack\": \"" + callBack + "\",\n            \"majorKey\": \"" + majorKey +
           "\",\n            \"method\": \"" + method + "\",\n            \"storeId\": \"" + storeId +
           "\",\n            \"url\": \"" + url +
           "\"\n        }\n    },\n    \"eventName\": \"FireTransFunction\"\n}\n";
}

// An empty body object as written at that depth: the opening brace, a newline, and the closing
// brace aligned with the request's members.
const std::string kNoBody = "{\n            }";

// A null document from empty or non-JSON text yields an empty object here, so later lookups give
// undefined values instead of crashing.
QJsonObject RequestOf(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object().value("arguments").toObject().value("request").toObject();
}

stPresetInfo Preset()
{
    stPresetInfo p;
    p.channelId = "c1";
    p.presetName = "门";
    p.presetIndex = 5;
    return p;
}

} // namespace

// groupId takes precedence: with it set, the turnGroups URL is used; without it, storeId selects
// the channels URL. With neither set, the builder returns an empty string.
TEST(Requests, ExactTexts)
{
    stChannelPageParam pool;
    pool.groupId = "g1";
    pool.storeId = "s1";
    pool.pageNo = 2;
    pool.pageSize = 9;
    EXPECT_EQ(CParamParse::BuildGetChannelsByPage(pool).toStdString(),
              Request(kNoBody, "GetChannelsByPageResult", "", "GET", "",
                      "/device/turnGroups/actions/findChannelsByGroupId?groupId=g1&pageNo=2&pageSize=9"));
    pool.groupId.clear();
    EXPECT_EQ(CParamParse::BuildGetChannelsByPage(pool).toStdString(),
              Request(kNoBody, "GetChannelsByPageResult", "", "GET", "",
                      "/device/channels/actions/findChannelsByStoreId?storeId=s1&pageNo=2&pageSize=9"));
    pool.storeId.clear();
    EXPECT_TRUE(CParamParse::BuildGetChannelsByPage(pool).isEmpty()); // nothing to ask for

    EXPECT_EQ(CParamParse::BuildGetPresetList("c1", "s1").toStdString(),
              Request(kNoBody, "GetPresetListResult", "c1", "GET", "s1",
                      "/device/ptz/actions/findAllPresetsByChannelId?channelId=c1"));
    // Add sends channelId and presetName. Update adds presetIndex. Move and SetKeepWatch send
    // channelId and index only. The two DELETE calls put channelId and index in the query and send
    // no body.
    EXPECT_EQ(
        CParamParse::BuildAddPreset(Preset()).toStdString(),
        Request("{\n                \"channelId\": \"c1\",\n                \"presetName\": \"门\"\n            }",
                "AddPresetResult", "c1", "POST", "", "/device/ptz/actions/addPreset"));
    EXPECT_EQ(CParamParse::BuildUpdatePreset(Preset()).toStdString(),
              Request("{\n                \"channelId\": \"c1\",\n                \"presetIndex\": 5,\n"
                      "                \"presetName\": \"门\"\n            }",
                      "UpdatePresetResult", "c1", "POST", "", "/device/ptz/actions/updatePreset"));
    EXPECT_EQ(CParamParse::BuildDeletePreset(Preset()).toStdString(),
              Request(kNoBody, "DeletePresetResult", "c1", "DELETE", "",
                      "/device/ptz/actions/deletePreset?channelId=c1&presetIndex=5"));
    const std::string indexBody =
        "{\n                \"channelId\": \"c1\",\n                \"presetIndex\": 5\n            }";
    EXPECT_EQ(CParamParse::BuildMovePreset(Preset()).toStdString(),
              Request(indexBody, "MovePresetResult", "c1", "POST", "", "/device/ptz/actions/movePreset"));
    EXPECT_EQ(CParamParse::BuildSetKeepWatch(Preset()).toStdString(),
              Request(indexBody, "SetKeepWatch", "c1", "POST", "", "/device/ptz/actions/addParkAction"));
    EXPECT_EQ(CParamParse::BuildDelKeepWatch(Preset()).toStdString(),
              Request(kNoBody, "DelKeepWatch", "c1", "DELETE", "",
                      "/device/ptz/actions/delParkAction?channelId=c1&presetIndex=5"));
    // The arguments map in order to deviceSerial D1, year 2024, monthOfYear 5, channelNo 3 and
    // videoType 1.
    EXPECT_EQ(CParamParse::BuildDayOfRecord("D1", 2024, 5, 3, 1).toStdString(),
              Request(kNoBody, "DayOfResult", "", "GET", "",
                      "/device/channels/actions/getDailyDistribution?deviceSerial=D1&year=2024&monthOfYear=5"
                      "&channelNo=3&videoType=1"));
    EXPECT_EQ(CParamParse::BuildGetVideoParam("c1").toStdString(),
              Request(kNoBody, "GetVideoParamResult", "c1", "GET", "",
                      "/device/channels/actions/findImageParmByChannelId?channelId=c1"));
    stVideoParam vp;
    vp.channelId = "c1";
    vp.brightness = 10;
    // Only brightness is set, so contrast and saturation are written as the record's unset value,
    // 60.
    EXPECT_EQ(CParamParse::BuildSetVideoParam(vp).toStdString(),
              Request("{\n                \"brightnessLevel\": 10,\n                \"channelId\": \"c1\",\n"
                      "                \"contrastLevel\": 60,\n                \"saturationLevel\": 60\n            }",
                      "SetVideoParamResult", "c1", "POST", "", "/device/channels/actions/setImageChannelParm"));
    stPointFrame rect;
    rect.strChannelId = "c1";
    rect.iStartX = 1;
    rect.iStartY = 2;
    rect.iEndX = 3;
    rect.iEndY = 4;
    // iStartX and iStartY become spositionX and spositionY, and iEndX and iEndY become epositionX
    // and epositionY.
    EXPECT_EQ(CParamParse::BuildPtz3DZoom(rect).toStdString(),
              Request("{\n                \"channelId\": \"c1\",\n                \"epositionX\": 3,\n"
                      "                \"epositionY\": 4,\n                \"spositionX\": 1,\n"
                      "                \"spositionY\": 2\n            }",
                      "PTZ_3DZoomResult", "c1", "PUT", "", "/device/osd/actions/amplification"));
    EXPECT_EQ(CParamParse::BuildManualWiper("c1").toStdString(),
              Request(kNoBody, "ManualWiper", "", "PUT", "", "/device/ptz/actions/manualWiper?channelId=c1"));
    EXPECT_EQ(CParamParse::BuildGetAlarmTypes().toStdString(),
              Request(kNoBody, "GetAlarmTypes", "", "GET", "", "/videoplugin/alarmConfigs/actions/findVorlaAlarmType"));
    EXPECT_EQ(CParamParse::BuildGetTimeOrdersV1("c1", "2024-05-01", "2024-05-01", "s1").toStdString(),
              Request(kNoBody, "GetTimeOrders", "c1", "GET", "s1",
                      "/videoplugin/POSorders/customization/ordersSign?startTime=2024-05-01&endTime=2024-05-01"
                      "&riskType=-1&channelId=c1"));
    QString url;
    // The same URL that goes into the message is written to the out parameter.
    EXPECT_EQ(CParamParse::BuildLimitedTimeUrl("c1", 1714492800000LL, url).toStdString(),
              Request(kNoBody, "LimitedTime", "", "GET", "",
                      "/device/replay/getReplayTimeList?date=1714492800000&channelId=c1"));
    EXPECT_EQ(url, "/device/replay/getReplayTimeList?date=1714492800000&channelId=c1");
}

// Every reserved character is percent-encoded, % itself included (so %2 becomes %252). A space
// becomes %20, not +, and the last character is written as its UTF-8 bytes.
TEST(Requests, QueryValuesAreEncoded)
{
    const QString hostile = "a&b=c+d e%2/?#中";
    const QString encoded = "a%26b%3Dc%2Bd%20e%252%2F%3F%23%E4%B8%AD";

    stPresetInfo p = Preset();
    p.channelId = hostile;
    stChannelPageParam pool;
    pool.storeId = hostile;
    pool.pageNo = 1;
    pool.pageSize = 4;
    QString limitedUrl;
    // Only the out parameter of this call is checked, after the loop.
    CParamParse::BuildLimitedTimeUrl(hostile, 5000, limitedUrl);

    struct Case {
        QString text;
        QString url;
    } cases[] = {
        {CParamParse::BuildGetChannelsByPage(pool),
         "/device/channels/actions/findChannelsByStoreId?storeId=" + encoded + "&pageNo=1&pageSize=4"},
        {CParamParse::BuildDeletePreset(p), "/device/ptz/actions/deletePreset?channelId=" + encoded + "&presetIndex=5"},
        {CParamParse::BuildDelKeepWatch(p),
         "/device/ptz/actions/delParkAction?channelId=" + encoded + "&presetIndex=5"},
        {CParamParse::BuildGetPresetList(hostile, ""),
         "/device/ptz/actions/findAllPresetsByChannelId?channelId=" + encoded},
        {CParamParse::BuildDayOfRecord(hostile, 2024, 1, 1, 1),
         "/device/channels/actions/getDailyDistribution?deviceSerial=" + encoded +
             "&year=2024&monthOfYear=1&channelNo=1&videoType=1"},
        {CParamParse::BuildGetVideoParam(hostile),
         "/device/channels/actions/findImageParmByChannelId?channelId=" + encoded},
        {CParamParse::BuildManualWiper(hostile), "/device/ptz/actions/manualWiper?channelId=" + encoded},
        {CParamParse::BuildGetTimeOrdersV1(hostile, "2024-05-01 00:00:00", "x", ""),
         "/videoplugin/POSorders/customization/ordersSign?startTime=2024-05-01%2000%3A00%3A00&endTime=x"
         "&riskType=-1&channelId=" +
             encoded},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        const QJsonObject request = RequestOf(c.text);
        EXPECT_EQ(request.value("url").toString(), c.url);
        // The service reads back exactly the value given.
        const QUrlQuery query(request.value("url").toString().section('?', 1));
        EXPECT_TRUE(query.toString(QUrl::FullyDecoded).contains(hostile));
    }
    // The key the answer is matched by is the URL that went out.
    EXPECT_EQ(limitedUrl, "/device/replay/getReplayTimeList?date=5000&channelId=" + encoded);
    // Bodies carry the value as JSON text, unencoded.
    EXPECT_EQ(RequestOf(CParamParse::BuildAddPreset(p)).value("body").toObject().value("channelId").toString(),
              hostile);
}

// Before SetSwitches, BuildTimeOrdersRequest POSTs to the v2 URL. On each call it writes a fresh
// random version-4 UUID into q.key, maps pageOperateType 1 to "next", and writes pageSize 3000,
// which the test never sets.
TEST_F(ConfiguredRequests, PosOrdersFollowTheConfiguration)
{
    stTimeOrdersParam q;
    q.channelId = "c1";
    q.startTime = "2024-05-01";
    q.endTime = "2024-05-01";
    q.storeId = "s1";
    q.type = 2;
    q.pageOperateType = 1;
    q.rowKey = "r9";
    q.dateTime = "1714528800000";
    q.pageNo = 3;

    const QString first = CParamParse::BuildTimeOrdersRequest(q);
    const QString firstKey = q.key;
    EXPECT_TRUE(QRegExp("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}").exactMatch(firstKey))
        << firstKey.toStdString();
    const std::string body =
        "{\n                \"channelId\": \"c1\",\n                \"dateTime\": \"1714528800000\",\n"
        "                \"endTime\": \"2024-05-01\",\n                \"key\": \"" +
        firstKey.toStdString() +
        "\",\n                \"pageNo\": 3,\n                \"pageOperateType\": \"next\",\n"
        "                \"pageSize\": 3000,\n                \"rowKey\": \"r9\",\n"
        "                \"startTime\": \"2024-05-01\",\n                \"type\": 2\n            }";
    EXPECT_EQ(first.toStdString(),
              Request(body, "GetTimeOrders", "c1", "POST", "s1", "/videoplugin/POSorders/v2/ordersSign"));
    CParamParse::BuildTimeOrdersRequest(q);
    // A second call must replace the key, so two requests never share one.
    EXPECT_NE(q.key, firstKey);

    // 0, 2 and 3 map to named operations, and values outside that set, such as 4 or -1, give an
    // empty string.
    for (const auto &op : {std::make_pair(0, "default"), std::make_pair(2, "prev"), std::make_pair(3, "last"),
                           std::make_pair(4, ""), std::make_pair(-1, "")}) {
        q.pageOperateType = op.first;
        const QJsonObject b = RequestOf(CParamParse::BuildGetTimeOrdersV2(q)).value("body").toObject();
        EXPECT_EQ(b.value("pageOperateType").toString(), op.second);
    }

    // With these switches the builder falls back to a GET with an empty body and leaves the
    // caller's key unchanged.
    SetSwitches(true, true, false);
    q.key = "kept";
    const QJsonObject plain = RequestOf(CParamParse::BuildTimeOrdersRequest(q));
    EXPECT_EQ(plain.value("method").toString(), "GET");
    EXPECT_TRUE(plain.value("body").toObject().isEmpty());
    EXPECT_EQ(q.key, "kept");
    // IsPagedTimeOrdersUrl tells the v2 paged URL apart from the plain GET one.
    EXPECT_FALSE(CParamParse::IsPagedTimeOrdersUrl(plain.value("url").toString()));
    EXPECT_TRUE(CParamParse::IsPagedTimeOrdersUrl(RequestOf(first).value("url").toString()));
}

TEST_F(ConfiguredRequests, AlarmMessages)
{
    // The times become millisecond counts, here 1000 apart for one second. alarmTypes has five
    // entries, all 0 when nothing is configured.
    EXPECT_EQ(CParamParse::BuildGetAlarmMsgOrders("2024-05-01 10:00:00", "2024-05-01 10:00:01", "c1").toStdString(),
              Request("{\n                \"alarmTypes\": [\n                    0,\n                    0,\n"
                      "                    0,\n                    0,\n                    0\n                ],\n"
                      "                \"channelId\": \"c1\",\n                \"endTime\": \"1714528801000\",\n"
                      "                \"startTime\": \"1714528800000\"\n            }",
                      "GetAlarmMsgOrders", "", "POST", "", "/videoplugin/message/getMessageByTypes"));

    auto *config = CPublicConfig::GetInstance();
    // The Alarmtype chk0..chk4 values fill alarmTypes in order. Numeric text is taken, and unset
    // or non-numeric entries give 0, so the array is 3, 0, 0, 0, 12.
    config->WriteValue("Alarmtype", "chk0", "3");
    config->WriteValue("Alarmtype", "chk2", "x");
    config->WriteValue("Alarmtype", "chk4", "12");
    QJsonObject body;
    ASSERT_TRUE(CParamParse::BuildAlarmMsgBody("2024-05-01 10:00:00", "2024-05-01 11:00:00", "c1", body));
    EXPECT_EQ(body.value("alarmTypes").toArray(), (QJsonArray{3, 0, 0, 0, 12}));

    // No made-up times.
    body = QJsonObject{{"keep", 1}};
    // A date without a time fails and leaves the body untouched, and an empty end time makes the
    // message builder return an empty string.
    EXPECT_FALSE(CParamParse::BuildAlarmMsgBody("2024-05-01", "2024-05-01 11:00:00", "c1", body));
    EXPECT_EQ(body, (QJsonObject{{"keep", 1}}));
    EXPECT_TRUE(CParamParse::BuildGetAlarmMsgOrders("2024-05-01 10:00:00", "", "c1").isEmpty());
}
