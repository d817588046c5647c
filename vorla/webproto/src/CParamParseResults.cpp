// Answers of the business REST calls that the page made for the program.
#include "CParamParse.h"

#include "CameraRow.h"
#include "ParseHelpers.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLoggingCategory>
#include <cmath>
#include <iterator>

using webproto::SetInt;
using webproto::SetText;

namespace {

// Only ParseLimitedTime writes to this category, and only at debug level, so its time pairs can be
// switched on or off by the category name alone.
Q_LOGGING_CATEGORY(lcResults, "vorla.webproto.results")

const char *const kPagedPosPath = "/videoplugin/POSorders/v2/ordersSign";

// An empty answer is refused before any parsing, so every reader below treats "no answer" and "no
// top object" alike, as nullopt.
std::optional<QJsonObject> ResponseObject(const QString &response)
{
    if (response.isEmpty())
        return std::nullopt;
    return webproto::ParseTopObject(response);
}

// "code" (required number) and "message" (optional string).
bool ReadCode(const QJsonObject &top, stTransResponseBase &result)
{
    // A code that is missing, null or sent as text leaves result.code as it was and gives false,
    // and callers then stop before reading anything else.
    const QJsonValue code = top.value(QStringLiteral("code"));
    if (!code.isDouble())
        return false;
    result.code = webproto::JsonNumberToInt(code);
    return true;
}

void ReadMessage(const QJsonObject &top, stTransResponseBase &result)
{
    // A message that is absent or not text leaves result.message untouched, so text from an
    // earlier answer read into the same result stays.
    const QJsonValue message = top.value(QStringLiteral("message"));
    if (message.isString())
        result.message = message.toString();
}

// The answer's top object once its code (and message, when there is one)
// are read into the result; nullopt without a code.
std::optional<QJsonObject> CodedAnswer(const QString &response, stTransResponseBase &result)
{
    // The message is read only after the code, so an answer without a numeric code leaves both
    // fields of the result untouched.
    auto top = ResponseObject(response);
    if (!top || !ReadCode(*top, result))
        return std::nullopt;
    ReadMessage(*top, result);
    return top;
}

bool Success(const QJsonObject &top)
{
    // Only a JSON true counts: a missing key, the number 1 or the string "true" all give false.
    const QJsonValue v = top.value(QStringLiteral("success"));
    return v.isBool() && v.toBool();
}

// Calls read(row) for each object of a JSON list; other values are skipped.
template <typename Read> void ForEachObject(const QJsonValue &list, Read read)
{
    // QJsonValue::toArray gives an empty array for anything that is no array, so a missing or
    // wrongly typed list calls read zero times instead of failing.
    for (const QJsonValue &item : list.toArray())
        if (item.isObject())
            read(item.toObject());
}

// An answer whose "data" is a list of rows: its code, each object row, then
// its message. False without a code or a list; else whether it succeeded.
template <typename Read> bool ReadListAnswer(const QString &response, stTransResponseBase &result, Read read)
{
    // The code is stored before the data is checked, so a false return because "data" is no list
    // can still leave a new code in the result.
    const auto top = ResponseObject(response);
    if (!top || !ReadCode(*top, result))
        return false;
    const QJsonValue data = top->value(QStringLiteral("data"));
    if (!data.isArray())
        return false;
    // Rows reach the caller's container before success is known, and nothing is cleared first: an
    // answer with "success": false still appends its rows.
    ForEachObject(data, read);
    ReadMessage(*top, result);
    return Success(*top);
}

// A channel row names its device, channel and store; other rows are dropped.
bool IsChannelRow(const QJsonObject &row)
{
    // channelNo must be a JSON number and the other three must be text, so a row that sends
    // channelNo as "3" is dropped.
    return row.value(QStringLiteral("deviceSerial")).isString() && row.value(QStringLiteral("channelNo")).isDouble() &&
           row.value(QStringLiteral("channelId")).isString() && row.value(QStringLiteral("storeId")).isString();
}

stPosOrderInfo ReadPosOrder(const QJsonObject &row)
{
    stPosOrderInfo order;
    SetText(row, "dateTime", order.dateTime);
    SetText(row, "posResultId", order.posResultId);
    SetText(row, "rowKey", order.rowKey);
    SetText(row, "tradeNo", order.tradeNo);
    SetInt(row, "ticketType", order.ticketType);
    return order;
}

void ReadPosOrders(const QJsonValue &rows, std::vector<stPosOrderInfo> &orders)
{
    // Room is reserved for the orders already held plus every array item, including non-objects
    // that are then skipped; new orders are appended, not put in place of the old ones.
    orders.reserve(orders.size() + size_t(rows.toArray().size()));
    ForEachObject(rows, [&orders](const QJsonObject &row) { orders.push_back(ReadPosOrder(row)); });
}

// Milliseconds of a JSON number as whole seconds; nullopt when it is no time.
std::optional<int64_t> MsToSeconds(const QJsonValue &v)
{
    // For example 1700000123456 ms divides to 1700000123.456 and truncates to 1700000123 s. NaN
    // and infinity fail isfinite, and the upper bound keeps the later cast to int64_t in range.
    const double s = std::trunc(v.toDouble() / 1000.0);
    if (!std::isfinite(s) || s < 0 || s > static_cast<double>(webproto::kMaxPlausibleSeconds))
        return std::nullopt;
    return static_cast<int64_t>(s);
}

} // namespace

// Returns false when the text does not parse, when "request" is no object or when its callBack is
// not text. majorKey is optional, and a "response" that is no object leaves response empty while
// the call still returns true.
bool CParamParse::ParseTransResult(QString arguments, QString &callBack, QString &majorKey, QString &response)
{
    // A reused variable must never carry the previous answer's values.
    callBack.clear();
    majorKey.clear();
    response.clear();
    const auto parsed = webproto::ParseTopObject(arguments);
    if (!parsed)
        return false;
    const QJsonObject &top = *parsed;
    const QJsonValue request = top.value(QStringLiteral("request"));
    if (!request.isObject())
        return false;
    const QJsonValue cb = request.toObject().value(QStringLiteral("callBack"));
    if (!cb.isString())
        return false;
    callBack = cb.toString();
    SetText(request.toObject(), "majorKey", majorKey);
    const QJsonValue resp = top.value(QStringLiteral("response"));
    if (resp.isObject())
        response = QString::fromUtf8(QJsonDocument(resp.toObject()).toJson(QJsonDocument::Indented));
    return true;
}

QString CParamParse::ParseTransRequest(QString arguments)
{
    // Every failure gives an empty string, so the caller cannot tell a missing url from one that
    // was sent empty.
    const auto doc = webproto::ParseDocument(arguments);
    if (!doc || !doc->isObject())
        return QString();
    const QJsonValue request = doc->object().value(QStringLiteral("request"));
    if (!request.isObject())
        return QString();
    const QJsonValue url = request.toObject().value(QStringLiteral("url"));
    return url.isString() ? url.toString() : QString();
}

bool CParamParse::IsPagedTimeOrdersUrl(const QString &url)
{
    return url == QLatin1String(kPagedPosPath);
}

bool CParamParse::ParseResultCode(QString response, stTransResponseBase &result)
{
    // Only whether a numeric code existed is returned; neither the code's value nor "success" is
    // looked at.
    return CodedAnswer(response, result).has_value();
}

bool CParamParse::ParseManualWiperResult(QString response)
{
    // No code or message is read here; only a JSON "success": true on the top object counts.
    const auto top = ResponseObject(response);
    return top && Success(*top);
}

// A null "data" returns true with the page untouched. A missing key is undefined rather than null,
// so it reads as an empty object below: no rows are added and the call still returns true.
bool CParamParse::ParseChannelsByPage(QString response, stChannelPageInfo &page, stTransResponseBase &result,
                                      const int &videoLevel)
{
    const auto top = CodedAnswer(response, result);
    if (!top)
        return false;
    const QJsonValue dataValue = top->value(QStringLiteral("data"));
    if (dataValue.isNull())
        return true;
    const QJsonObject data = dataValue.toObject();
    SetInt(data, "pageNo", page.pageNo);
    SetInt(data, "pageSize", page.pageSize);
    SetInt(data, "total", page.total);
    SetInt(data, "totalPage", page.totalPage);
    // Accepted rows are appended to page.rows, so rows from earlier calls stay ahead of this
    // page's rows.
    ForEachObject(data.value(QStringLiteral("rows")), [&page, videoLevel](const QJsonObject &row) {
        if (!IsChannelRow(row))
            return;
        stCameraInfo c;
        webproto::ReadCamera(row, webproto::CameraSource::AnswerRow, c);
        // A channel row carries the device type as decimal text.
        const QJsonValue type = row.value(QStringLiteral("deviceType"));
        if (type.isString()) {
            c.strDeviceType = type.toString();
            c.iDeviceType = webproto::DecimalTextToInt(c.strDeviceType);
        }
        // A negative videoLevel keeps the level ReadCamera gave each row; for example -1 keeps the
        // row's own level, while 2 sets level 2 on every row of the page.
        if (videoLevel >= 0)
            c.iVideoLevel = videoLevel;
        page.rows.push_back(c);
    });
    return true;
}

bool CParamParse::ParsePresetList(QString response, PresetInfoMap &presets, stTransResponseBase &result)
{
    // The code is needed; a null "data" is a valid empty answer, and any other kind of value that
    // is no list is refused.
    const auto top = CodedAnswer(response, result);
    if (!top)
        return false;
    const QJsonValue data = top->value(QStringLiteral("data"));
    if (data.isNull())
        return true;
    if (!data.isArray())
        return false;
    // Keys count only accepted presets in list order: rows [a, row without a numeric presetIndex,
    // b] store a under 0 and b under 1. Entries already at those keys are overwritten.
    int position = 0;
    ForEachObject(data, [&presets, &position](const QJsonObject &obj) {
        const QJsonValue index = obj.value(QStringLiteral("presetIndex"));
        if (!index.isDouble())
            return;
        stPresetInfo preset;
        preset.presetIndex = webproto::JsonNumberToInt(index);
        SetText(obj, "presetId", preset.presetId);
        SetText(obj, "presetName", preset.presetName);
        SetText(obj, "channelId", preset.channelId);
        const QJsonValue park = obj.value(QStringLiteral("isPark"));
        // Any non-zero number counts as parked, so 2 is stored as 1.
        if (park.isDouble())
            preset.isPark = webproto::JsonNumberToInt(park) != 0 ? 1 : 0;
        presets[position++] = preset;
    });
    return true;
}

bool CParamParse::ParseVideoParam(QString response, stVideoParam &param, stTransResponseBase &result)
{
    // Unlike the other readers, "data" is checked before the code, so an answer with a code but no
    // data object returns false and leaves result untouched.
    const auto top = ResponseObject(response);
    if (!top)
        return false;
    const QJsonValue data = top->value(QStringLiteral("data"));
    if (!data.isObject())
        return false;
    if (!ReadCode(*top, result))
        return false;
    ReadMessage(*top, result);
    const QJsonObject d = data.toObject();
    SetInt(d, "brightnessLevel", param.brightness);
    SetInt(d, "contrastLevel", param.contrast);
    SetInt(d, "saturationLevel", param.saturation);
    return true;
}

bool CParamParse::ParseDayOfResult(QString response, stMonthRecordInfo &month, stTransResponseBase &result)
{
    const auto top = CodedAnswer(response, result);
    if (!top)
        return false;
    const QJsonValue dataValue = top->value(QStringLiteral("data"));
    if (dataValue.isNull())
        return true;
    const QJsonObject data = dataValue.toObject();
    const QJsonValue monthOfYear = data.value(QStringLiteral("monthOfYear"));
    // Month and year arrive as decimal text; when they are sent as JSON numbers they are not read.
    if (monthOfYear.isString())
        month.month = webproto::DecimalTextToInt(monthOfYear.toString());
    const QJsonValue year = data.value(QStringLiteral("year"));
    if (year.isString())
        month.year = webproto::DecimalTextToInt(year.toString());
    ForEachObject(data.value(QStringLiteral("dayList")), [&month](const QJsonObject &obj) {
        stDayRecordInfo day;
        SetInt(obj, "dayOfMonth", day.dayOfMonth);
        // The id is handed on as text, the same way as the month and the year.
        if (obj.contains(QStringLiteral("id")))
            day.id = webproto::DecimalTextToInt(obj.value(QStringLiteral("id")).toString());
        if (obj.contains(QStringLiteral("record")))
            day.record = obj.value(QStringLiteral("record")).toBool(false);
        // A day is appended even when it has neither a day number nor an id.
        month.days.push_back(day);
    });
    return true;
}

bool CParamParse::ParsePagedTimeOrders(QString response, stPosOrderPage &page, stTransResponseBase &result,
                                       const QString &queryKey, bool *stale)
{
    // The stale flag is cleared first, so a caller reusing one flag sees true only for this
    // answer.
    if (stale)
        *stale = false;
    // Everything is read into a fresh page first; the collected orders are
    // touched only once the answer is known to be current and complete.
    stPosOrderPage fresh;
    // The result is read into a copy and written back once, after everything has been read. A
    // stale return exits before that point and leaves result as it was.
    stTransResponseBase outcome = result;
    bool complete = false;
    const auto top = ResponseObject(response);
    if (top && ReadCode(*top, outcome)) {
        const QJsonValue dataValue = top->value(QStringLiteral("data"));
        if (dataValue.isObject()) {
            const QJsonObject data = dataValue.toObject();
            if (data.contains(QStringLiteral("key"))) {
                fresh.key = data.value(QStringLiteral("key")).toString();
                // The service may not echo the key; one that it does echo must be ours.
                if (!fresh.key.isEmpty() && fresh.key != queryKey) {
                    if (stale)
                        *stale = true;
                    return false;
                }
            }
            // A missing "pages" reads as an empty object, so every flag and number keeps the
            // default of a fresh stPosOrderPage.
            const QJsonObject pages = data.value(QStringLiteral("pages")).toObject();
            auto flag = [&pages](const char *key, bool &out) {
                if (pages.contains(QLatin1String(key)))
                    out = pages.value(QLatin1String(key)).toBool(false);
            };
            auto number = [&pages](const char *key, int &out) {
                if (pages.contains(QLatin1String(key))) {
                    const QJsonValue v = pages.value(QLatin1String(key));
                    // A key that is present but not a number sets 0 instead of keeping the
                    // default.
                    out = v.isDouble() ? webproto::JsonNumberToInt(v) : 0;
                }
            };
            flag("hasNextPage", fresh.hasNextPage);
            flag("hasPreviousPage", fresh.hasPreviousPage);
            flag("firstPage", fresh.firstPage);
            flag("lastPage", fresh.lastPage);
            number("pageNo", fresh.pageNo);
            number("pageSize", fresh.pageSize);
            number("total", fresh.total);
            number("totalPage", fresh.totalPage);
            ReadPosOrders(pages.value(QStringLiteral("rows")), fresh.rows);
            ReadMessage(*top, outcome);
            complete = Success(*top);
        }
    }
    result = outcome;
    if (!complete) {
        // A broken or unsuccessful answer ends the sequence with what was collected.
        page.lastPage = true;
        return false;
    }
    page.hasNextPage = fresh.hasNextPage;
    page.hasPreviousPage = fresh.hasPreviousPage;
    page.firstPage = fresh.firstPage;
    page.lastPage = fresh.lastPage;
    page.pageNo = fresh.pageNo;
    page.pageSize = fresh.pageSize;
    page.total = fresh.total;
    page.totalPage = fresh.totalPage;
    page.key = fresh.key;
    // Moving the rows appends this page after the orders of earlier pages and does not copy each
    // order.
    page.rows.insert(page.rows.end(), std::make_move_iterator(fresh.rows.begin()),
                     std::make_move_iterator(fresh.rows.end()));
    return true;
}

bool CParamParse::ParsePlainTimeOrders(QString response, std::vector<stPosOrderInfo> &orders,
                                       stTransResponseBase &result)
{
    // Orders are appended to the caller's vector. Whether the answer succeeded decides only the
    // return value.
    return ReadListAnswer(response, result, [&orders](const QJsonObject &row) { orders.push_back(ReadPosOrder(row)); });
}

bool CParamParse::ParseAlarmTypes(QString response, std::vector<stAlarmTypeInfo> &types, stTransResponseBase &result)
{
    return ReadListAnswer(response, result, [&types](const QJsonObject &row) {
        stAlarmTypeInfo type;
        // The numeric alarm type is stored as decimal text.
        type.alarmType = QString::number(ReadInt(row, QStringLiteral("alarmType"), 0));
        type.alarmName = ReadString(row, QStringLiteral("alarmName"), QString());
        types.push_back(type);
    });
}

bool CParamParse::ParseAlarmMsgOrders(QString response, std::vector<stTimeEventInfo> &events,
                                      stTransResponseBase &result)
{
    return ReadListAnswer(response, result, [&events](const QJsonObject &row) {
        stTimeEventInfo ev;
        // The cast to qlonglong picks the 64-bit overload of QString::number, so millisecond times
        // are written out in full.
        ev.time = QString::number(static_cast<qlonglong>(Readll(row, QStringLiteral("alarmTime"), 0)));
        ev.type = QString::number(ReadInt(row, QStringLiteral("alarmType"), 0));
        // A row without an alarmName takes this fixed text as its name.
        ev.name = ReadString(row, QStringLiteral("alarmName"), QStringLiteral("陌生人入侵报警"));
        events.push_back(ev);
    });
}

bool CParamParse::ParseLimitedTime(QString response, RecordFrameVector &limited)
{
    // No code or success is read; a top object with a "data" list is enough for true.
    const auto top = ResponseObject(response);
    if (!top)
        return false;
    const QJsonValue data = top->value(QStringLiteral("data"));
    if (!data.isArray())
        return false;
    ForEachObject(data, [&limited](const QJsonObject &obj) {
        const QJsonValue startMs = obj.value(QStringLiteral("startTime"));
        const QJsonValue endMs = obj.value(QStringLiteral("endTime"));
        // A pair goes only when both bounds are JSON numbers that convert to seconds; anything
        // else drops the pair alone, and the remaining pairs are still appended.
        if (!startMs.isDouble() || !endMs.isDouble())
            return;
        const auto start = MsToSeconds(startMs);
        const auto end = MsToSeconds(endMs);
        if (!start || !end)
            return;
        stRecordFrame frame;
        frame.tStartTime = static_cast<time_t>(*start);
        frame.tEndTime = static_cast<time_t>(*end);
        qCDebug(lcResults) << QDateTime::fromSecsSinceEpoch(*start) << QDateTime::fromSecsSinceEpoch(*end);
        limited.push_back(frame);
    });
    return true;
}
