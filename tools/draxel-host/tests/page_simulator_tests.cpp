// The page simulator against the program's own request builders and answer
// readers: every request the program can send gets an answer its reader
// takes, and the script's rules change the answers as they say.
#include "CPageSimulator.h"

#include "CParamParse.h"
#include "DraxelJson.h"
#include "RSAHelper.h"
#include "halvane/Catalogue.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The PTZ channel is the one every preset, zoom and wiper call expects to succeed on; the fixed
// channel is the one RefusedCallsAnswerWithTheirCode expects those same calls to be refused on
// with kCodeNotSupported.
const QString kPtzChannel = "HLVN00000001-1";   // PTZ, three presets in the catalogue
const QString kFixedChannel = "HLVN00000001-3"; // no PTZ, no presets

// If the text is not valid JSON, fromJson gives a null document and object() an empty one. OnEvent
// refuses an empty object, as OtherEventsAreNoRequests checks.
QJsonObject Event(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// What the program's answer slot receives: the "arguments" text, split.
struct Split {
    // Holds ParseTransResult's return value and stays false when the answer's arguments cannot be
    // split.
    bool ok = false;
    QString callBack;
    QString response;
};

// Turns the answer's "arguments" object back into JSON text and reads it with
// CParamParse::ParseTransResult, the same reader the program's answer slot uses. The major key is
// read but thrown away.
Split SplitAnswer(const ST_PAGE_ANSWER &answer)
{
    Split s;
    QString majorKey;
    const QByteArray args = QJsonDocument(answer.Command().value("arguments").toObject()).toJson();
    s.ok = CParamParse::ParseTransResult(QString::fromUtf8(args), s.callBack, majorKey, s.response);
    return s;
}

// Failures are recorded with non-fatal EXPECTs, so the split is still returned and the caller's
// own checks still run. Pass out when the raw answer is needed, for its delay or its encoded text.
Split Ask(CPageSimulator &page, const QString &eventText, ST_PAGE_ANSWER *out = nullptr)
{
    ST_PAGE_ANSWER answer;
    EXPECT_TRUE(page.OnEvent(Event(eventText), &answer)) << eventText.toStdString();
    EXPECT_TRUE(answer.bAnswered);
    if (out)
        *out = answer;
    return SplitAnswer(answer);
}

// An index of -1 is used for adds, so the simulator picks the index itself. The name is left empty
// for calls that only need a channel and an index.
stPresetInfo PresetOf(const QString &channelId, int index, const QString &name = QString())
{
    stPresetInfo p;
    p.channelId = channelId;
    p.presetIndex = index;
    p.presetName = name;
    return p;
}

// Returns whatever code the result holds even when parsing fails; the EXPECT is what marks the
// failure.
int ResultCode(const Split &s)
{
    stTransResponseBase result;
    EXPECT_TRUE(CParamParse::ParseResultCode(s.response, result)) << s.response.toStdString();
    return result.code;
}

// The store is always "S001", and a code of 0 is expected, so only call this for channels the
// simulator knows.
PresetInfoMap PresetList(CPageSimulator &page, const QString &channelId)
{
    PresetInfoMap presets;
    stTransResponseBase result;
    EXPECT_TRUE(CParamParse::ParsePresetList(Ask(page, CParamParse::BuildGetPresetList(channelId, "S001")).response,
                                             presets, result));
    EXPECT_EQ(result.code, 0);
    return presets;
}

// Local date as yyyy-MM-dd, in the format the paged time-order query's start and end take.
QString Today()
{
    return QDate::currentDate().toString("yyyy-MM-dd");
}

// The start and end fall on the same day, so the query covers today only. Page number, page
// operation, key and type keep their defaults; the paging test later moves these forward itself.
stTimeOrdersParam PagedQuery(const QString &channelId)
{
    stTimeOrdersParam q;
    q.channelId = channelId;
    q.startTime = Today();
    q.endTime = Today();
    q.storeId = "S001";
    return q;
}

// A recent day on which the channel has recordings.
QDate RecordedDay(const QString &channelId)
{
    // Walks back one day at a time from yesterday to 29 days ago, probing noon of each day. The
    // first hit is returned, so it is the most recent recorded day.
    const auto catalogue = halvane::Catalogue::Current();
    for (const halvane::ChannelInfo &ch : catalogue->Channels())
        if (ch.channelId == channelId.toStdString())
            for (QDate day = QDate::currentDate().addDays(-1); day > QDate::currentDate().addDays(-30);
                 day = day.addDays(-1))
                if (catalogue->HasRecordingOn(ch, QDateTime(day, QTime(12, 0)).toSecsSinceEpoch()))
                    return day;
    // A null date comes back when the channel is not in the catalogue or has no recording in that
    // window.
    return QDate();
}

QString AlarmRequest(const QJsonArray &types)
{
    // Local midnight in milliseconds. 86399000 ms later is 23:59:59 of the same day. Both times go
    // out as decimal strings, as the body expects.
    const qint64 dayStart = QDateTime(QDate::currentDate(), QTime(0, 0)).toMSecsSinceEpoch();
    const QJsonObject body{{"startTime", QString::number(dayStart)},
                           {"endTime", QString::number(dayStart + 86399000)},
                           {"channelId", kPtzChannel},
                           {"alarmTypes", types}};
    // The request is built by hand because the test picks the alarm type list. Its callback name
    // is the one the simulator answers under.
    return CParamParse::BuildFireTransFunction("POST", "/videoplugin/message/getMessageByTypes", "GetAlarmMsgOrders",
                                               QString(), body, QString());
}

// Every request the program builds: its answer splits, comes back under the
// callback name it went out with, and its reader takes it with code 0.
TEST(PageSimulator, EveryRequestGetsAnAnswerItsReaderTakes)
{
    // Page 2 of size 16 over the store's 20 channels leaves 20 - 16 = 4 rows on that page, so the
    // reader expects 4 rows, totalPage 2 and pageNo 2.
    stChannelPageParam byStore;
    byStore.storeId = "S001";
    byStore.pageNo = 2;
    byStore.pageSize = 16;
    // The group has 23 channels. Page 1 of size 4 is full, so the reader expects 4 rows and a
    // total of 23.
    stChannelPageParam byGroup;
    byGroup.groupId = "S002";
    byGroup.pageNo = 1;
    byGroup.pageSize = 4;
    stVideoParam picture;
    picture.channelId = kPtzChannel;
    stPointFrame zoom;
    zoom.strChannelId = kPtzChannel;
    stTimeOrdersParam paged = PagedQuery(kPtzChannel);
    // Handed to BuildLimitedTimeUrl and not read by the test afterwards.
    QString limitedUrl;
    const QDate today = QDate::currentDate();
    // Midnight of a day the PTZ channel recorded on. The LimitedTime reader expects a single
    // period that starts at dayStartMs / 1000 seconds and lasts 86400 seconds.
    const qint64 dayStartMs = QDateTime(RecordedDay(kPtzChannel), QTime(0, 0)).toMSecsSinceEpoch();

    using Reader = std::function<bool(const QString &response, stTransResponseBase &result, QString *why)>;
    // A null reader means only the result code is read. A reader also writes a short summary into
    // why, for the failure message.
    struct Case {
        QString request;
        QString callBack;
        Reader read;
    } cases[] = {
        {CParamParse::BuildGetChannelsByPage(byStore), "GetChannelsByPageResult",
         [](const QString &r, stTransResponseBase &res, QString *why) {
             stChannelPageInfo page;
             const bool ok = CParamParse::ParseChannelsByPage(r, page, res, 0);
             *why = QString("%1 rows of %2").arg(page.rows.size()).arg(page.total);
             // The first row must come from another store than the query's, since the store
             // listing here begins with channel HLVI00000002-1.
             return ok && page.rows.size() == 4 && page.total == 20 && page.totalPage == 2 && page.pageNo == 2 &&
                    page.rows[0].strChannelId == "HLVI00000002-1" && page.rows[0].strStoreName == "旗舰店";
         }},
        {CParamParse::BuildGetChannelsByPage(byGroup), "GetChannelsByPageResult",
         [](const QString &r, stTransResponseBase &res, QString *why) {
             stChannelPageInfo page;
             const bool ok = CParamParse::ParseChannelsByPage(r, page, res, 0);
             *why = QString("%1 rows of %2").arg(page.rows.size()).arg(page.total);
             return ok && page.rows.size() == 4 && page.total == 23 && page.rows[0].strStoreId == "S002";
         }},
        {CParamParse::BuildGetPresetList(kPtzChannel, "S001"), "GetPresetListResult",
         [](const QString &r, stTransResponseBase &res, QString *why) {
             PresetInfoMap presets;
             const bool ok = CParamParse::ParsePresetList(r, presets, res);
             *why = QString("%1 presets").arg(presets.size());
             // Three presets are expected, the first with index 1, matching the catalogue's PTZ
             // channel.
             return ok && presets.size() == 3 && presets[0].presetIndex == 1 && presets[2].presetName == "货架通道";
         }},
        {CParamParse::BuildAddPreset(PresetOf(kPtzChannel, -1, "new")), "AddPresetResult", nullptr},
        {CParamParse::BuildUpdatePreset(PresetOf(kPtzChannel, 2, "renamed")), "UpdatePresetResult", nullptr},
        {CParamParse::BuildMovePreset(PresetOf(kPtzChannel, 2)), "MovePresetResult", nullptr},
        {CParamParse::BuildSetKeepWatch(PresetOf(kPtzChannel, 2)), "SetKeepWatch", nullptr},
        {CParamParse::BuildDelKeepWatch(PresetOf(kPtzChannel, 2)), "DelKeepWatch", nullptr},
        {CParamParse::BuildDeletePreset(PresetOf(kPtzChannel, 3)), "DeletePresetResult", nullptr},
        {CParamParse::BuildDayOfRecord("HLVN00000001", today.year(), today.month(), 1, 1), "DayOfResult",
         [today](const QString &r, stTransResponseBase &res, QString *why) {
             stMonthRecordInfo month;
             const bool ok = CParamParse::ParseDayOfResult(r, month, res);
             // Sums the per-day record flags, so any recorded day makes the total positive.
             int recorded = 0;
             for (const stDayRecordInfo &day : month.days)
                 recorded += day.record;
             *why = QString("%1 days, %2 recorded").arg(month.days.size()).arg(recorded);
             // The month must list every day; April, for example, needs 30 entries. The fifth
             // entry must be day 5 with id 5, so the days run from 1 in order.
             return ok && month.year == today.year() && month.month == today.month() &&
                    static_cast<int>(month.days.size()) == today.daysInMonth() && recorded > 0 &&
                    month.days[4].dayOfMonth == 5 && month.days[4].id == 5;
         }},
        {CParamParse::BuildGetVideoParam(kPtzChannel), "GetVideoParamResult",
         [](const QString &r, stTransResponseBase &res, QString *) {
             stVideoParam p;
             return CParamParse::ParseVideoParam(r, p, res) && p.brightness == 50 && p.saturation == 50;
         }},
        {CParamParse::BuildSetVideoParam(picture), "SetVideoParamResult", nullptr},
        {CParamParse::BuildPtz3DZoom(zoom), "PTZ_3DZoomResult", nullptr},
        {CParamParse::BuildManualWiper(kPtzChannel), "ManualWiper",
         [](const QString &r, stTransResponseBase &, QString *) { return CParamParse::ParseManualWiperResult(r); }},
        {CParamParse::BuildLimitedTimeUrl(kPtzChannel, dayStartMs, limitedUrl), "LimitedTime",
         [dayStartMs](const QString &r, stTransResponseBase &, QString *why) {
             RecordFrameVector limited;
             // Whole-day recording gives exactly one period, not one per recording segment.
             const bool ok = CParamParse::ParseLimitedTime(r, limited);
             *why = QString("%1 periods").arg(limited.size());
             // The built-in catalogue's channels record all day long.
             return ok && limited.size() == 1 && limited[0].tStartTime == dayStartMs / 1000 &&
                    limited[0].tEndTime == dayStartMs / 1000 + 86400;
         }},
        {CParamParse::BuildGetTimeOrdersV1(kPtzChannel, Today() + " 10:00:00", Today() + " 10:59:59", "S001"),
         "GetTimeOrders",
         [](const QString &r, stTransResponseBase &res, QString *why) {
             std::vector<stPosOrderInfo> orders;
             // The hour 10:00:00 to 10:59:59 yields 60 orders, and the paged day case below yields
             // 1440 = 24 × 60; both fit one order a minute. The first order's dateTime is 10:00
             // today in epoch milliseconds.
             const bool ok = CParamParse::ParsePlainTimeOrders(r, orders, res);
             *why = QString("%1 orders").arg(orders.size());
             return ok && orders.size() == 60 && !orders[0].rowKey.isEmpty() &&
                    orders[0].dateTime ==
                        QString::number(QDateTime(QDate::currentDate(), QTime(10, 0)).toMSecsSinceEpoch());
         }},
        {CParamParse::BuildGetTimeOrdersV2(paged), "GetTimeOrders",
         [key = paged.key](const QString &r, stTransResponseBase &res, QString *why) {
             stPosOrderPage page;
             // Starts true so the check proves the reader cleared it.
             bool stale = true;
             const bool ok = CParamParse::ParsePagedTimeOrders(r, page, res, key, &stale);
             *why = QString("%1 orders, key %2").arg(page.rows.size()).arg(page.key);
             // 1440 rows fit in one page, so lastPage is set and totalPage is 1.
             return ok && !stale && page.key == key && page.rows.size() == 1440 && page.lastPage && page.totalPage == 1;
         }},
        {CParamParse::BuildGetAlarmTypes(), "GetAlarmTypes",
         [](const QString &r, stTransResponseBase &res, QString *why) {
             std::vector<stAlarmTypeInfo> types;
             const bool ok = CParamParse::ParseAlarmTypes(r, types, res);
             *why = QString("%1 types").arg(types.size());
             return ok && types.size() == 5 && types[0].alarmType == "1" && types[0].alarmName == "陌生人入侵报警";
         }},
        {AlarmRequest({2, 0, 4, 0, 0}), "GetAlarmMsgOrders",
         [](const QString &r, stTransResponseBase &res, QString *why) {
             // The type list mixes zeros with 2 and 4. Every alarm must be of type 2 or 4, and its
             // time must be a 13-character string, the length of current epoch milliseconds.
             std::vector<stTimeEventInfo> events;
             const bool ok = CParamParse::ParseAlarmMsgOrders(r, events, res);
             *why = QString("%1 alarms").arg(events.size());
             bool onlyChosen = true;
             for (const stTimeEventInfo &e : events)
                 onlyChosen = onlyChosen && (e.type == "2" || e.type == "4") && e.time.size() == 13;
             return ok && events.size() == 48 && onlyChosen;
         }},
    };
    // One simulator serves all cases in order, so the preset changes carry over. The list case
    // runs first and sees the catalogue's three presets; the update, move and keep-watch calls
    // target index 2 before the delete of 3 runs.
    CPageSimulator page;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.request.toStdString());
        ASSERT_FALSE(c.request.isEmpty());
        const Split s = Ask(page, c.request);
        ASSERT_TRUE(s.ok);
        EXPECT_EQ(s.callBack, c.callBack);
        stTransResponseBase result;
        QString why;
        if (c.read)
            EXPECT_TRUE(c.read(s.response, result, &why)) << why.toStdString() << "\n" << s.response.toStdString();
        else
            EXPECT_TRUE(CParamParse::ParseResultCode(s.response, result)) << s.response.toStdString();
        // A code of -1 skips the zero check. The ManualWiper and LimitedTime readers never hand
        // result to a parser.
        if (result.code != -1) {
            EXPECT_EQ(result.code, 0) << result.message.toStdString();
        }
    }
}

// Presets are kept per channel: what the program changes, the next list shows.
TEST(PageSimulator, PresetChangesShowInTheNextList)
{
    CPageSimulator page;
    // The PTZ channel starts with the catalogue's three presets, indices 1 to 3.
    ASSERT_EQ(PresetList(page, kPtzChannel).size(), 3u);

    EXPECT_EQ(ResultCode(Ask(page, CParamParse::BuildAddPreset(PresetOf(kPtzChannel, -1, "门口")))), 0);
    EXPECT_EQ(ResultCode(Ask(page, CParamParse::BuildUpdatePreset(PresetOf(kPtzChannel, 1, "改名")))), 0);
    // After this delete and the add above, the indices are 1, 3 and the new one, listed in index
    // order.
    EXPECT_EQ(ResultCode(Ask(page, CParamParse::BuildDeletePreset(PresetOf(kPtzChannel, 2)))), 0);
    // isPark is set on index 3, which the list shows as its second entry.
    EXPECT_EQ(ResultCode(Ask(page, CParamParse::BuildSetKeepWatch(PresetOf(kPtzChannel, 3)))), 0);
    PresetInfoMap presets = PresetList(page, kPtzChannel);
    ASSERT_EQ(presets.size(), 3u);
    EXPECT_EQ(presets[0].presetName, "改名");
    EXPECT_EQ(presets[1].presetIndex, 3);
    EXPECT_EQ(presets[1].isPark, 1);
    EXPECT_EQ(presets[2].presetIndex, 4) << "the lowest free index after 1 and 3";
    EXPECT_EQ(presets[2].presetName, "门口");

    // A second keep-watch preset replaces the first; removing it clears it.
    EXPECT_EQ(ResultCode(Ask(page, CParamParse::BuildSetKeepWatch(PresetOf(kPtzChannel, 1)))), 0);
    presets = PresetList(page, kPtzChannel);
    EXPECT_EQ(presets[0].isPark, 1);
    EXPECT_EQ(presets[1].isPark, 0);
    EXPECT_EQ(ResultCode(Ask(page, CParamParse::BuildDelKeepWatch(PresetOf(kPtzChannel, 1)))), 0);
    EXPECT_EQ(PresetList(page, kPtzChannel)[0].isPark, 0);

    // Other channels keep their own.
    EXPECT_EQ(PresetList(page, "HLVN00000001-2").size(), 3u);
}

TEST(PageSimulator, RefusedCallsAnswerWithTheirCode)
{
    // Each case is independent of the others: the refusals change no state.
    CPageSimulator page;
    stPointFrame zoom;
    zoom.strChannelId = kFixedChannel;
    struct Case {
        QString request;
        int code;
    } cases[] = {
        {CParamParse::BuildMovePreset(PresetOf(kPtzChannel, 99)), CPageSimulator::kCodeNoPreset},
        {CParamParse::BuildDeletePreset(PresetOf(kPtzChannel, 99)), CPageSimulator::kCodeNoPreset},
        {CParamParse::BuildUpdatePreset(PresetOf("NO-SUCH", 1, "x")), CPageSimulator::kCodeNoChannel},
        {CParamParse::BuildAddPreset(PresetOf(kFixedChannel, -1, "x")), CPageSimulator::kCodeNotSupported},
        {CParamParse::BuildMovePreset(PresetOf(kFixedChannel, 1)), CPageSimulator::kCodeNotSupported},
        {CParamParse::BuildPtz3DZoom(zoom), CPageSimulator::kCodeNotSupported},
        {CParamParse::BuildGetPresetList("NO-SUCH", "S001"), CPageSimulator::kCodeNoChannel},
        {CParamParse::BuildDayOfRecord("NO-SUCH", 2024, 1, 1, 1), CPageSimulator::kCodeNoChannel},
        {CParamParse::BuildFireTransFunction("GET", "/no/such/call", "Whatever", "", {}, ""),
         CPageSimulator::kCodeUnknownRequest},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.request.toStdString());
        EXPECT_EQ(ResultCode(Ask(page, c.request)), c.code);
    }
    // The wiper answer has no code for ResultCode to read; its reader returns false when the
    // channel has no wiper.
    EXPECT_FALSE(CParamParse::ParseManualWiperResult(Ask(page, CParamParse::BuildManualWiper(kFixedChannel)).response));
}

TEST(PageSimulator, PictureParametersAreKeptPerChannel)
{
    CPageSimulator page;
    stVideoParam set;
    set.channelId = kPtzChannel;
    set.brightness = 70;
    set.contrast = 30;
    set.saturation = 90;
    // All three levels differ from the reader-case value of 50 for brightness and saturation, so
    // the read-back proves the set was stored.
    EXPECT_EQ(ResultCode(Ask(page, CParamParse::BuildSetVideoParam(set))), 0);
    stVideoParam got;
    stTransResponseBase result;
    ASSERT_TRUE(
        CParamParse::ParseVideoParam(Ask(page, CParamParse::BuildGetVideoParam(kPtzChannel)).response, got, result));
    EXPECT_EQ(got.brightness, 70);
    EXPECT_EQ(got.contrast, 30);
    EXPECT_EQ(got.saturation, 90);
    // A channel never set keeps the default level, so the values above stay with the channel they
    // were set on.
    EXPECT_EQ(page.PictureOf("HLVN00000001-2").brightness, CPageSimulator::kDefaultPictureLevel);
}

// The program's paging walk over a day: next pages by the last row's key
// until lastPage, with the orders in time order and none twice.
TEST(PageSimulator, PagedOrdersWalkToTheLastPage)
{
    CPageSimulator page;
    // 86400 / 10 = 8640 orders, which at 3000 a page gives pages of 3000, 3000 and 2640.
    page.SetPosIntervalSeconds(10); // 8640 orders a day: three pages of 3000
    stTimeOrdersParam query = PagedQuery(kPtzChannel);
    std::vector<stPosOrderInfo> all;
    std::vector<int> pageNumbers;
    // Caps the walk at ten pages in case lastPage never comes.
    for (int guard = 0; guard < 10; ++guard) {
        stPosOrderPage pageRecord;
        stTransResponseBase result;
        bool stale = false;
        const QString request = CParamParse::BuildGetTimeOrdersV2(query);
        ASSERT_TRUE(
            CParamParse::ParsePagedTimeOrders(Ask(page, request).response, pageRecord, result, query.key, &stale));
        ASSERT_FALSE(stale);
        EXPECT_EQ(pageRecord.total, 8640);
        EXPECT_EQ(pageRecord.totalPage, 3);
        pageNumbers.push_back(pageRecord.pageNo);
        all.insert(all.end(), pageRecord.rows.begin(), pageRecord.rows.end());
        if (pageRecord.lastPage)
            break;
        // Operation type 1 with the last row's key and time asks for the page after that row;
        // pageNo is raised to match.
        query.pageOperateType = 1;
        query.pageNo += 1;
        query.rowKey = all.back().rowKey;
        query.dateTime = all.back().dateTime;
    }
    EXPECT_EQ(pageNumbers, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(all.size(), 8640u);
    // Strictly rising times prove the pages neither overlap nor repeat a row.
    for (size_t i = 1; i < all.size(); ++i)
        ASSERT_LT(all[i - 1].dateTime.toLongLong(), all[i].dateTime.toLongLong()) << i;

    // The order type narrows the list.
    query = PagedQuery(kPtzChannel);
    // With type 1 the total drops to a third, 8640 / 3 = 2880, and every row carries that ticket
    // type.
    query.type = 1;
    stPosOrderPage typed;
    stTransResponseBase result;
    ASSERT_TRUE(CParamParse::ParsePagedTimeOrders(Ask(page, CParamParse::BuildGetTimeOrdersV2(query)).response, typed,
                                                  result, query.key));
    EXPECT_EQ(typed.total, 8640 / 3);
    for (const stPosOrderInfo &order : typed.rows)
        ASSERT_EQ(order.ticketType, 1);
}

// The script's rules, read through the program's readers.
TEST(PageSimulator, RulesChangeTheAnswers)
{
    // Both requests are built once and reused across the blocks, each block with a fresh
    // simulator.
    const QString alarmTypes = CParamParse::BuildGetAlarmTypes();
    const QString presets = CParamParse::BuildGetPresetList(kPtzChannel, "S001");
    {
        CPageSimulator page;
        // The rule is keyed by the callback name. The answer still comes back under that name, but
        // with code 500 and the given message.
        page.SetFault("GetAlarmTypes", EPageFault::Error, 500, "服务繁忙 %s");
        stTransResponseBase result;
        std::vector<stAlarmTypeInfo> types;
        const Split s = Ask(page, alarmTypes);
        EXPECT_EQ(s.callBack, "GetAlarmTypes");
        // The reader refuses the error answer but still fills in its code.
        EXPECT_FALSE(CParamParse::ParseAlarmTypes(s.response, types, result));
        EXPECT_EQ(result.code, 500);
        EXPECT_EQ(ResultCode(Ask(page, presets)), 0) << "a rule for one name leaves the others";
    }
    {
        CPageSimulator page;
        // The catch-all rule empties every answer; the rule named for the alarm types then sets
        // that name back to normal.
        page.SetFault("*", EPageFault::Empty);
        page.SetFault("GetAlarmTypes", EPageFault::None);
        PresetInfoMap map;
        stTransResponseBase result;
        ASSERT_TRUE(CParamParse::ParsePresetList(Ask(page, presets).response, map, result));
        EXPECT_TRUE(map.empty());
        std::vector<stAlarmTypeInfo> types;
        ASSERT_TRUE(CParamParse::ParseAlarmTypes(Ask(page, alarmTypes).response, types, result));
        EXPECT_EQ(types.size(), 5u) << "its own rule holds over the one for all";
        // Clears only the catch-all rule, so the list returns to its three presets.
        page.ClearRules("*");
        EXPECT_EQ(PresetList(page, kPtzChannel).size(), 3u);
    }
    {
        CPageSimulator page;
        // Keyed by GetPresetListResult, the callback the preset list request goes out with, which
        // shows rules match callback names.
        page.SetFault("GetPresetListResult", EPageFault::Drop);
        page.SetDelay("GetAlarmTypes", 1500);
        ST_PAGE_ANSWER answer;
        ASSERT_TRUE(page.OnEvent(Event(presets), &answer));
        // The event is still taken as a request (true), but no answer is produced.
        EXPECT_FALSE(answer.bAnswered);
        ASSERT_TRUE(page.OnEvent(Event(alarmTypes), &answer));
        EXPECT_TRUE(answer.bAnswered);
        // The delay travels in the answer as iDelayMs for the caller to apply.
        EXPECT_EQ(answer.iDelayMs, 1500);
        page.ClearRules("GetAlarmTypes");
        // The same answer object is reused, so the zero delay shows the cleared rule no longer
        // applies.
        page.OnEvent(Event(alarmTypes), &answer);
        EXPECT_EQ(answer.iDelayMs, 0);
    }
}

TEST(PageSimulator, StaleRuleGivesAnotherKeyOrAnotherUrl)
{
    CPageSimulator page;
    // Under StaleKey, paged orders come back under another key, which the reader flags as stale
    // and gives no rows for.
    page.SetFault("*", EPageFault::StaleKey);
    stTimeOrdersParam query = PagedQuery(kPtzChannel);
    stPosOrderPage pageRecord;
    stTransResponseBase result;
    bool stale = false;
    CParamParse::ParsePagedTimeOrders(Ask(page, CParamParse::BuildGetTimeOrdersV2(query)).response, pageRecord, result,
                                      query.key, &stale);
    EXPECT_TRUE(stale);
    EXPECT_TRUE(pageRecord.rows.empty());

    ST_PAGE_ANSWER answer;
    const QString request = CParamParse::BuildGetAlarmTypes();
    Ask(page, request, &answer);
    // The url the request went out with is read from the event's arguments.request.url, for
    // comparison with the answer's.
    const QString sentUrl = Event(request)["arguments"].toObject()["request"].toObject()["url"].toString();
    const QByteArray args = QJsonDocument(answer.Command()["arguments"].toObject()).toJson();
    EXPECT_NE(CParamParse::ParseTransRequest(QString::fromUtf8(args)), sentUrl);
}

// The page encrypts validate codes with the program's public key, which it
// learns from "FireOcxVersion"; without a key it sends none.
TEST(PageSimulator, ValidateCodesGoOutEncryptedWithTheProgramsKey)
{
    // A fresh key pair, so the page can only encrypt with a key it learned from the event.
    std::string publicKey, privateKey;
    ASSERT_TRUE(RSAHelper::GenerateRSAKey(publicKey, privateKey));
    stChannelPageParam param;
    param.storeId = "S001";
    param.pageNo = 1;
    param.pageSize = 32;
    const QString request = CParamParse::BuildGetChannelsByPage(param);
    auto validateCodeOf = [&](CPageSimulator &page, const QString &channelId) {
        const QJsonObject response = QJsonDocument::fromJson(Ask(page, request).response.toUtf8()).object();
        for (const QJsonValue row : response["data"].toObject()["rows"].toArray())
            if (row["channelId"].toString() == channelId)
                return row["validateCode"].toString();
        // The sentinel tells a missing row apart from a row whose code is empty.
        return QString("(no row)");
    };
    CPageSimulator page;
    // Before any FireOcxVersion the page knows no key and sends an empty code.
    EXPECT_EQ(validateCodeOf(page, "HLVI00000002-1"), "");
    // No answer is wanted here; the event only hands the page the public key.
    page.OnEvent(Event(CParamParse::BuildFireOcxVersion("V1", QString::fromStdString(publicKey))), nullptr);
    const QString cipher = validateCodeOf(page, "HLVI00000002-1");
    // The code arrives base64 encoded and decrypts with the private key to the page's plain value.
    EXPECT_EQ(RSAHelper::RSAPriDecrypt(QByteArray::fromBase64(cipher.toLatin1()).toStdString(), privateKey), "ABCDEF");
    EXPECT_EQ(validateCodeOf(page, "HLVN00000001-1"), "") << "a channel without a code";
}

// The host hands answers to the host control percent-encoded, as the page
// does; the control's decoding gives back the very answer, "%" and all.
TEST(PageSimulator, EncodedCommandSurvivesTheHostControlsDecoding)
{
    CPageSimulator page;
    // The message holds "%", "&" and "=", which percent-encoding must carry through unchanged.
    page.SetFault("GetAlarmTypes", EPageFault::Error, 7, "100% 失败 &a=b");
    ST_PAGE_ANSWER answer;
    // The channel id holds a space, "&" and "%2D". Decoding must give "%2D" back as written, not a
    // decoded character.
    page.OnEvent(Event(CParamParse::BuildGetPresetList("A B&C%2D", "S001")), &answer);
    const QJsonObject decoded =
        QJsonDocument::fromJson(UrlDecode(QString::fromUtf8(answer.EncodedCommandText())).toUtf8()).object();
    EXPECT_EQ(decoded["funcName"].toString(), "TransFunctionResult");
    // The decoded arguments must equal the answer's own, so encoding and decoding lose nothing.
    EXPECT_EQ(decoded["arguments"].toObject(), answer.Command()["arguments"].toObject());
    page.OnEvent(Event(CParamParse::BuildGetAlarmTypes()), &answer);
    const QJsonObject error =
        QJsonDocument::fromJson(UrlDecode(QString::fromUtf8(answer.EncodedCommandText())).toUtf8()).object();
    EXPECT_EQ(error["arguments"]["response"]["message"].toString(), "100% 失败 &a=b");
}

TEST(PageSimulator, OtherEventsAreNoRequests)
{
    CPageSimulator page;
    ST_PAGE_ANSWER answer;
    // Neither a start-up report nor a FireTransFunction whose request is a string counts as a
    // request, so both give false.
    EXPECT_FALSE(page.OnEvent(Event(CParamParse::BuildFireInitResult()), &answer));
    EXPECT_FALSE(page.OnEvent(Event(R"({"eventName":"FireTransFunction","arguments":{"request":"x"}})"), &answer));
    EXPECT_FALSE(page.OnEvent(QJsonObject(), &answer));
}

} // namespace
