/*
 * Checks how CParamParse reads the page's transfer answers: splitting the envelope into callback,
 * key and response text, reading the result code, and the typed parsers for channel pages,
 * presets, video parameters, month records, POS order pages, alarm data and time limits. Each test
 * feeds literal JSON and compares the return value and the filled structures, often through case
 * tables traced one by one. The paged-order test reuses one page structure across calls, so its
 * order matters: later expectations count rows appended by earlier calls.
 */
#include "CParamParse.h"

#include <gtest/gtest.h>

namespace {

// Builds a page-of-orders answer. A null key drops the "key" member entirely, while any other key,
// even an empty one, is written out. extra is placed after the data object, so callers can omit or
// corrupt the "success" flag. For example, Page("k1", row1) gives data {"key": "k1", "pages":
// {..., "rows": [row1]}} followed by "success": true.
QString Page(const QString &key, const QString &rows, const QString &extra = R"(, "success": true)")
{
    // pageNo is fixed at 2 and lastPage at false, so tests can see whether a parse copied them or
    // left them alone.
    return QString(R"({"code": 0, "message": "ok", "data": {%1"pages": {"lastPage": false, "pageNo": 2,
        "rows": [%2]}}%3})")
        .arg(key.isNull() ? QString() : QString(R"("key": "%1", )").arg(key), rows, extra);
}

} // namespace

TEST(TransResult, SplitClearsOutputs)
{
    // Each case gives the envelope text, the expected return value, and the callback, key and
    // response presence the outputs must hold afterwards.
    struct Case {
        const char *args;
        bool ok;
        const char *callBack;
        const char *majorKey;
        bool hasResponse;
    } cases[] = {
        {R"({"request": {"callBack": "DayOfResult", "majorKey": "c1", "url": "/u"}, "response": {"code": 0}})", true,
         "DayOfResult", "c1", true},
        {R"({"request": {"callBack": "DayOfResult"}})", true, "DayOfResult", "", false},
        {R"({"request": {"callBack": "X", "majorKey": 5}, "response": "text"})", true, "X", "", false},
        {R"({"request": {"callBack": 3}, "response": {}})", false, "", "", false},
        {R"({"response": {}})", false, "", "", false},
        {R"({"request": "x"})", false, "", "", false},
        {"[]", false, "", "", false},
        {"", false, "", "", false},
    };
    // The outputs start as non-empty stale values, so every case shows they are overwritten. On
    // failure they end up empty. A non-object response such as "text" or a non-string majorKey
    // leaves that output empty while the call still succeeds.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        QString callBack = "stale", majorKey = "stale", response = "{\"code\": 0}";
        EXPECT_EQ(CParamParse::ParseTransResult(c.args, callBack, majorKey, response), c.ok);
        EXPECT_EQ(callBack, c.callBack);
        EXPECT_EQ(majorKey, c.majorKey);
        EXPECT_EQ(!response.isEmpty(), c.hasResponse);
    }
    // Without a response the dispatched parser refuses.
    stTransResponseBase r;
    // An empty response text, as a failed split leaves it, makes the result-code parser return
    // false.
    EXPECT_FALSE(CParamParse::ParseResultCode(QString(), r));

    // The url comes back exactly as written, with percent escapes untouched; a non-string url or
    // unparsable text gives an empty string.
    EXPECT_EQ(CParamParse::ParseTransRequest(R"({"request": {"url": "/a?b=%2B"}})"), "/a?b=%2B");
    EXPECT_EQ(CParamParse::ParseTransRequest(R"({"request": {"url": 1}})"), "");
    EXPECT_EQ(CParamParse::ParseTransRequest("nope"), "");
}

TEST(TransResult, CodeAndWiper)
{
    stTransResponseBase r;
    // code and message are copied from the object as they stand.
    EXPECT_TRUE(CParamParse::ParseResultCode(R"({"code": 500, "message": "busy"})", r));
    EXPECT_EQ(r.code, 500);
    EXPECT_EQ(r.message, "busy");
    stTransResponseBase r2;
    // A string code fails and leaves code at -1.
    EXPECT_FALSE(CParamParse::ParseResultCode(R"({"code": "0"})", r2));
    EXPECT_EQ(r2.code, -1);

    // Only a JSON boolean true counts; the string "true", false and broken JSON all give false.
    EXPECT_TRUE(CParamParse::ParseManualWiperResult(R"({"success": true})"));
    EXPECT_FALSE(CParamParse::ParseManualWiperResult(R"({"success": "true"})"));
    EXPECT_FALSE(CParamParse::ParseManualWiperResult(R"({"success": false})"));
    EXPECT_FALSE(CParamParse::ParseManualWiperResult("{"));
}

TEST(TransResult, Channels)
{
    stChannelPageInfo page;
    stTransResponseBase r;
    // A null data object still succeeds, with no rows and pageNo 0.
    ASSERT_TRUE(CParamParse::ParseChannelsByPage(R"({"code": 0, "data": null})", page, r, 2));
    EXPECT_TRUE(page.rows.empty());
    EXPECT_EQ(page.pageNo, 0);

    const QString answer = R"({"code": 0, "data": {"pageNo": 1, "pageSize": 4, "total": 3, "totalPage": 1, "rows": [
        {"deviceSerial": "D1", "channelNo": 1, "channelId": "c1", "storeId": "s1", "deviceType": "2",
         "isEncrypt": 1, "deviceClass": "1", "channelName": "门", "validateCode": ""},
        {"deviceSerial": "D2", "channelNo": 2, "channelId": "c2"},
        {"deviceSerial": "D3", "channelNo": 3, "channelId": "c3", "storeId": "s3", "deviceType": 2}]}})";
    // Of the three rows, the second, which has only serial, number and id, is not kept, while
    // total still reports 3.
    ASSERT_TRUE(CParamParse::ParseChannelsByPage(answer, page, r, 1));
    EXPECT_EQ(page.total, 3);
    ASSERT_EQ(page.rows.size(), 2u);
    EXPECT_EQ(page.rows[0].strChannelId, "c1");
    EXPECT_EQ(page.rows[0].iDeviceType, 2);
    EXPECT_EQ(page.rows[0].strDeviceType, "2");
    EXPECT_TRUE(page.rows[0].bIsEncrypt);
    EXPECT_EQ(page.rows[0].iDeviceClass, 1);
    EXPECT_EQ(page.rows[0].iVideoLevel, 1);
    EXPECT_EQ(page.rows[1].strChannelId, "c3");
    // A numeric deviceType gives iDeviceType -1 and an empty string, so only the string form is
    // read and converted.
    EXPECT_EQ(page.rows[1].iDeviceType, -1);
    EXPECT_TRUE(page.rows[1].strDeviceType.isEmpty());

    stChannelPageInfo other;
    // An answer without a code is refused.
    EXPECT_FALSE(CParamParse::ParseChannelsByPage(R"({"data": {}})", other, r, 0));
}

TEST(TransResult, PresetsVideoParamsAndDays)
{
    PresetInfoMap presets;
    stTransResponseBase r;
    // Entries without presetIndex are skipped, and isPark 3 is stored as 1.
    ASSERT_TRUE(CParamParse::ParsePresetList(
        R"({"code": 0, "data": [{"presetIndex": 5, "isPark": 3}, {"presetName": "x"}, {"presetIndex": 7}]})", presets,
        r));
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[0].presetIndex, 5);
    EXPECT_EQ(presets[0].isPark, 1);
    EXPECT_EQ(presets[1].presetIndex, 7);
    // data must be an array or null: an object fails and null succeeds.
    EXPECT_FALSE(CParamParse::ParsePresetList(R"({"code": 0, "data": {}})", presets, r));
    EXPECT_TRUE(CParamParse::ParsePresetList(R"({"code": 0, "data": null})", presets, r));

    stVideoParam vp;
    // An empty data object leaves brightness at 60.
    EXPECT_TRUE(CParamParse::ParseVideoParam(R"({"code": 0, "data": {}})", vp, r));
    EXPECT_EQ(vp.brightness, 60);
    // A numeric brightnessLevel replaces the value, while a string contrastLevel is ignored, so
    // contrast remains 60.
    EXPECT_TRUE(
        CParamParse::ParseVideoParam(R"({"code": 0, "data": {"brightnessLevel": 20, "contrastLevel": "9"}})", vp, r));
    EXPECT_EQ(vp.brightness, 20);
    EXPECT_EQ(vp.contrast, 60);
    // Unlike the preset list, null data is refused here.
    EXPECT_FALSE(CParamParse::ParseVideoParam(R"({"code": 0, "data": null})", vp, r));

    stMonthRecordInfo m;
    // Non-object day entries are dropped. The string id "12" is converted to 12, while the numeric
    // id 4 gives 0 and the string record "yes" gives false.
    ASSERT_TRUE(CParamParse::ParseDayOfResult(
        R"({"code": 0, "data": {"year": 2024, "monthOfYear": "5",
            "dayList": [{"dayOfMonth": 3, "id": "12", "record": true}, {"id": 4, "record": "yes"}, 1]}})",
        m, r));
    EXPECT_EQ(m.year, 1970);
    // A string monthOfYear "5" is converted to the number 5.
    EXPECT_EQ(m.month, 5);
    ASSERT_EQ(m.days.size(), 2u);
    EXPECT_EQ(m.days[0].dayOfMonth, 3);
    EXPECT_EQ(m.days[0].id, 12);
    EXPECT_TRUE(m.days[0].record);
    EXPECT_EQ(m.days[1].id, 0);
    EXPECT_FALSE(m.days[1].record);
}

TEST(TransResult, PagedPosOrders)
{
    const QString row1 = R"({"rowKey": "r1", "dateTime": "1", "ticketType": 2})";
    const QString row2 = R"({"rowKey": "r2", "tradeNo": "t2"})";

    stPosOrderPage page;
    stTransResponseBase r;
    bool stale = true;
    // The expected key "k1" matches the answer's key, so stale is cleared and the page takes the
    // key, pageNo and one row.
    ASSERT_TRUE(CParamParse::ParsePagedTimeOrders(Page("k1", row1), page, r, "k1", &stale));
    EXPECT_FALSE(stale);
    EXPECT_EQ(page.key, "k1");
    EXPECT_EQ(page.pageNo, 2);
    ASSERT_EQ(page.rows.size(), 1u);
    EXPECT_EQ(page.rows[0].ticketType, 2);

    // An answer of an older query: nothing changes, not even the result.
    stTransResponseBase before;
    before.code = 7;
    // A mismatching key sets stale and makes the call return false.
    EXPECT_FALSE(CParamParse::ParsePagedTimeOrders(Page("k0", row2), page, before, "k1", &stale));
    EXPECT_TRUE(stale);
    EXPECT_EQ(before.code, 7);
    EXPECT_EQ(page.rows.size(), 1u);
    // lastPage stays false here, unlike the failures below, which mark the sequence as ended.
    EXPECT_FALSE(page.lastPage);

    // A key-less answer is taken as the current one.
    ASSERT_TRUE(CParamParse::ParsePagedTimeOrders(Page(QString(), row2), page, r, "k1", &stale));
    EXPECT_FALSE(stale);
    // Rows accumulate across calls: the row of the second accepted answer is appended after the
    // first.
    EXPECT_EQ(page.rows.size(), 2u);
    EXPECT_EQ(page.rows[1].tradeNo, "t2");

    // Without "success", with success false or broken: nothing appended, the sequence ends.
    for (const QString &bad :
         {Page("k1", row1, ""), Page("k1", row1, R"(, "success": false)"), Page("k1", row1, R"(, "success": "true")"),
          QString(R"({"code": 0, "data": null})"), QString(R"({"data": {}, "success": true})"), QString("{")}) {
        SCOPED_TRACE(bad.toStdString());
        // Each bad answer works on a copy, so the shared page keeps its two rows for the next
        // case. stale is cleared because the key is not what failed.
        stPosOrderPage p = page;
        EXPECT_FALSE(CParamParse::ParsePagedTimeOrders(bad, p, r, "k1", &stale));
        EXPECT_FALSE(stale);
        EXPECT_EQ(p.rows.size(), 2u);
        EXPECT_TRUE(p.lastPage);
    }
}

TEST(TransResult, PlainPosOrdersAndAlarms)
{
    std::vector<stPosOrderInfo> orders;
    stTransResponseBase r;
    // A non-object entry in data is skipped.
    EXPECT_TRUE(
        CParamParse::ParsePlainTimeOrders(R"({"code": 0, "success": true, "data": [{"rowKey": "a"}, 3]})", orders, r));
    EXPECT_EQ(orders.size(), 1u);
    // Object data is refused.
    EXPECT_FALSE(CParamParse::ParsePlainTimeOrders(R"({"code": 0, "data": {}})", orders, r));

    std::vector<stAlarmTypeInfo> types;
    // Numeric alarmType values become decimal strings, and a missing one becomes "0".
    EXPECT_TRUE(CParamParse::ParseAlarmTypes(
        R"({"code": 0, "success": true, "data": [{"alarmType": 3, "alarmName": "越界"}, {}]})", types, r));
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].alarmType, "3");
    EXPECT_EQ(types[1].alarmType, "0");

    std::vector<stTimeEventInfo> events;
    // The call returns false, since this answer has no "success", yet the event is still filled.
    // The millisecond time becomes decimal text, and a name is set although the answer carries
    // none.
    EXPECT_FALSE(CParamParse::ParseAlarmMsgOrders(
        R"({"code": 0, "data": [{"alarmTime": 1714528800123, "alarmType": 2}]})", events, r));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].time, "1714528800123");
    EXPECT_EQ(events[0].type, "2");
    EXPECT_EQ(events[0].name, "陌生人入侵报警");
}

TEST(LimitedTime, Answer)
{
    RecordFrameVector limited;
    // An empty array succeeds; non-array data, missing data and empty text fail.
    EXPECT_TRUE(CParamParse::ParseLimitedTime(R"({"code": 0, "data": []})", limited));
    EXPECT_TRUE(limited.empty());
    EXPECT_FALSE(CParamParse::ParseLimitedTime(R"({"data": {}})", limited));
    EXPECT_FALSE(CParamParse::ParseLimitedTime(R"({"code": 0})", limited));
    EXPECT_FALSE(CParamParse::ParseLimitedTime("", limited));
    // Times are milliseconds truncated to seconds: 2999 becomes 2 and 5000 becomes 5. Only two of
    // the six entries survive. String times, non-objects, negative starts and values too large to
    // hold are dropped.
    ASSERT_TRUE(CParamParse::ParseLimitedTime(
        R"({"data": [{"startTime": 2999, "endTime": 5000}, {"startTime": "1", "endTime": 2}, 4,
                     {"startTime": -5000, "endTime": 1000}, {"startTime": 1e30, "endTime": 1e31},
                     {"startTime": 2208988800000, "endTime": 2208992400000}]})",
        limited));
    ASSERT_EQ(limited.size(), 2u);
    EXPECT_EQ(limited[0].tStartTime, 2);
    EXPECT_EQ(limited[0].tEndTime, 5);
    // Frames from this answer get file source 1.
    EXPECT_EQ(limited[0].iFileSource, 1);
    // A start beyond the 32-bit range, 2208988800000 ms, is kept whole as 2208988800 s.
    EXPECT_EQ(limited[1].tStartTime, static_cast<time_t>(2208988800LL));
}
