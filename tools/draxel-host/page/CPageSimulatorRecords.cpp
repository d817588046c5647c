// Time-based answers of the page simulator: record days of a month, allowed
// replay times of a day, POS orders (plain and paged) and alarms. Orders and
// alarms are made up from the channel and the time, so the same request
// always gets the same answer.
#include "CPageSimulator.h"

#include "CPageSimulatorContext.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>

#include <algorithm>

namespace {

// Both formats are read by ReadTime in local time; a text that matches neither makes it return -1,
// and MakeOrders turns that into an empty list.
const char *const kTimeFormat = "yyyy-MM-dd hh:mm:ss";
const char *const kDayFormat = "yyyy-MM-dd";
// No answer grows without bound, whatever range a request names.
constexpr int kMaxOrders = 200000;
// Caps AlarmMessages: at one alarm every kAlarmEverySeconds (30 minutes), this covers a range of
// about 41 days, and later alarms are left out.
constexpr int kMaxAlarms = 2000;
// Alarms fall on multiples of this many epoch seconds, so two requests over the same range get the
// same instants.
constexpr qint64 kAlarmEverySeconds = 30 * 60;
// MakeOrders gives ticket types 0, 1 and 2 in turn by grid slot, so a filter of 1 or 2 keeps every
// third order.
constexpr int kTicketTypes = 3;

struct AlarmType {
    int code;
    const char *name;
};
// Codes 1 to 5 are the only ones AlarmMessages accepts; any other code a program sends, "0"
// included, matches no entry and is skipped. AlarmTypes lists them in this order.
const AlarmType kAlarmTypes[] = {
    {1, "陌生人入侵报警"}, {2, "区域入侵"}, {3, "越线检测"}, {4, "人员聚集"}, {5, "离岗检测"},
};

// A time as "yyyy-MM-dd hh:mm:ss", or a whole day as "yyyy-MM-dd" (its
// first or last second); -1 when it reads as neither.
qint64 ReadTime(const QString &text, bool endOfDay)
{
    // The full format is tried first; a bare day fails it and is then read by the day format
    // below.
    const QDateTime t = QDateTime::fromString(text, QLatin1String(kTimeFormat));
    if (t.isValid())
        return t.toSecsSinceEpoch();
    const QDate day = QDate::fromString(text, QLatin1String(kDayFormat));
    if (!day.isValid())
        return -1;
    // An end given as a bare day reaches 23:59:59, and MakeOrders keeps t <= end, so a range from
    // one day to the same day covers all 86400 of its seconds.
    return endOfDay ? QDateTime(day, QTime(23, 59, 59)).toSecsSinceEpoch()
                    : QDateTime(day, QTime(0, 0)).toSecsSinceEpoch();
}

// One made-up POS order: its epoch second and its ticket type (0 to kTicketTypes - 1).
struct Order {
    qint64 time;
    int ticketType;
};

// Orders on the interval's grid in [start, end]; type 0 takes every kind.
std::vector<Order> MakeOrders(qint64 start, qint64 end, int interval, int type)
{
    std::vector<Order> orders;
    // A bad start (ReadTime's -1) or a reversed range gives no orders; a bad end is -1 and so
    // always falls below a valid start.
    if (start < 0 || end < start)
        return orders;
    // The first grid point is start rounded up to a multiple of interval, which must be positive:
    // start 100 with interval 60 gives (100 + 59) / 60 * 60 = 120, then 180, 240 and so on up to
    // end.
    for (qint64 t = (start + interval - 1) / interval * interval; t <= end && orders.size() < kMaxOrders;
         t += interval) {
        // The type follows the slot number: with interval 60, the order at 120 is slot 2 and has
        // type 2; the one at 180 is slot 3 and has type 0.
        const int ticketType = static_cast<int>((t / interval) % kTicketTypes);
        if (type == 0 || ticketType == type)
            orders.push_back({t, ticketType});
    }
    return orders;
}

// The channel id and the epoch second, e.g. "c1-120". PageStart matches a "next" request's rowKey
// against this, so both must build it the same way.
QString RowKey(const QString &channelId, const Order &order)
{
    return channelId + QLatin1Char('-') + QString::number(order.time);
}

// For channel "c1" and time 120: rowKey "c1-120", tradeNo "T120", dateTime "120000", posResultId
// "P-c1-120".
QJsonObject OrderRow(const QString &channelId, const Order &order)
{
    const QString stamp = QString::number(order.time);
    return QJsonObject{{"rowKey", RowKey(channelId, order)},
                       {"tradeNo", QStringLiteral("T") + stamp},
                       {"dateTime", QString::number(order.time * 1000)}, // epoch milliseconds
                       {"posResultId", QStringLiteral("P-%1-%2").arg(channelId, stamp)},
                       {"ticketType", order.ticketType}};
}

// First order of the requested page.
size_t PageStart(const std::vector<Order> &orders, const QString &channelId, const QJsonObject &body, int pageSize)
{
    // pageOperateType picks the page: "last", "next" after a given rowKey, or "default" for the
    // first page. Anything else, or a "next" whose rowKey is not found, falls back to pageNo.
    const QString operate = body.value("pageOperateType").toString();
    // A pageNo below 1, or a missing one, counts as 1.
    const int pageNo = std::max(1, body.value("pageNo").toInt(1));
    if (operate == QLatin1String("last"))
        return orders.empty() ? 0 : (orders.size() - 1) / pageSize * pageSize;
    if (operate == QLatin1String("next")) {
        const QString rowKey = body.value("rowKey").toString();
        // The page starts just after the matched row, so it need not sit on a pageSize boundary.
        for (size_t i = 0; i < orders.size(); ++i)
            if (RowKey(channelId, orders[i]) == rowKey)
                return i + 1;
    }
    if (operate == QLatin1String("default"))
        return 0;
    // A page past the end starts at orders.size(), which TimeOrders turns into an empty page.
    return std::min(orders.size(), static_cast<size_t>(pageNo - 1) * pageSize);
}

} // namespace

QJsonObject CPageSimulator::DaysOfMonth(Context &c)
{
    // This request names the channel by device serial and channel number, not by channelId as the
    // others do.
    const halvane::ChannelInfo *ch =
        c.catalogue->FindChannel(c.Query("deviceSerial").toStdString(), c.Query("channelNo").toInt());
    const int year = c.Query("year").toInt();
    const int month = c.Query("monthOfYear").toInt();
    const QDate first(year, month, 1);
    // The channel is checked before the date, so an unknown channel with a bad month reports
    // kCodeNoChannel.
    if (!ch)
        return pagesim::Reply(kCodeNoChannel, QStringLiteral("通道不存在"));
    // QDate rejects month 0 or 13, so either gives kCodeBadRequest.
    if (!first.isValid())
        return pagesim::Reply(kCodeBadRequest, QStringLiteral("日期无效"));
    const int source = c.Query("videoType").toInt();
    QJsonArray days;
    // An empty rule still answers with the month and year, just with an empty dayList.
    for (int day = 1; !c.bEmpty && day <= first.daysInMonth(); ++day) {
        // Each day is asked for from its local midnight to 23:59:59 (86399 seconds later), using
        // the requested videoType.
        const qint64 from = QDateTime(first.addDays(day - 1), QTime(0, 0)).toSecsSinceEpoch();
        const bool record = !c.catalogue->Recordings(*ch, from, from + 86399, source).empty();
        days.append(QJsonObject{{"id", QString::number(day)}, {"dayOfMonth", day}, {"record", record}});
    }
    // The service writes the month and year as text.
    const QJsonObject data{{"year", QString::number(year)}, {"monthOfYear", QString::number(month)}, {"dayList", days}};
    return pagesim::WithData(pagesim::Reply(kCodeOk), data);
}

QJsonObject CPageSimulator::ReplayTimes(Context &c)
{
    // Replay is allowed in the channel's daily recording hours of a day
    // that has recordings.
    const halvane::ChannelInfo *ch = c.Channel(c.Query("channelId"));
    if (!ch)
        return pagesim::Reply(kCodeNoChannel, QStringLiteral("通道不存在"));
    // date comes in epoch milliseconds and is used as the day's start as given, without rounding
    // to midnight.
    const qint64 dayStart = c.Query("date").toLongLong() / 1000;
    QJsonArray periods;
    // The two values of each daily span are added to the day start as seconds and sent back in
    // milliseconds; a day without recordings gives an empty list with code 0.
    if (!c.bEmpty && !c.catalogue->Recordings(*ch, dayStart, dayStart + 86399).empty())
        for (const auto &span : ch->recording.dailySpans)
            periods.append(QJsonObject{{"startTime", (dayStart + span.first) * 1000},
                                       {"endTime", (dayStart + span.second) * 1000}});
    return pagesim::WithData(pagesim::Reply(kCodeOk), periods);
}

QJsonObject CPageSimulator::TimeOrders(Context &c)
{
    // The v2 path is the paged form: its parameters come from the body and it takes a ticket type
    // filter. The plain form reads the query and keeps all types.
    const bool paged = c.path.endsWith(QLatin1String("/v2/ordersSign"));
    const QString channelId = paged ? c.Body("channelId").toString() : c.Query("channelId");
    if (!c.Channel(channelId))
        return pagesim::Reply(kCodeNoChannel, QStringLiteral("通道不存在"));
    const QString from = paged ? c.Body("startTime").toString() : c.Query("startTime");
    const QString to = paged ? c.Body("endTime").toString() : c.Query("endTime");
    const int type = paged ? c.Body("type").toInt() : 0;
    const std::vector<Order> orders =
        c.bEmpty ? std::vector<Order>()
                 : MakeOrders(ReadTime(from, false), ReadTime(to, true), m_iPosIntervalSeconds, type);
    if (!paged) {
        QJsonArray rows;
        for (const Order &order : orders)
            rows.append(OrderRow(channelId, order));
        return pagesim::WithData(pagesim::Reply(kCodeOk), rows);
    }
    const int pageSize = std::max(1, c.Body("pageSize").toInt(1));
    // After a "next" the start can be off the grid, and pageNo then rounds down: start 7 with
    // pageSize 5 reports pageNo 2.
    const size_t start = PageStart(orders, channelId, c.body, pageSize);
    const size_t end = std::min(orders.size(), start + static_cast<size_t>(pageSize));
    QJsonArray rows;
    for (size_t i = start; i < end; ++i)
        rows.append(OrderRow(channelId, orders[i]));
    const int total = static_cast<int>(orders.size());
    // With 25 orders, pageSize 10 and start 20: end is 25, hasNextPage false, lastPage true,
    // pageNo 3, totalPage 3. No orders give firstPage and lastPage both true and totalPage 0.
    const QJsonObject pages{{"hasNextPage", end < orders.size()},
                            {"hasPreviousPage", start > 0},
                            {"firstPage", start == 0},
                            {"lastPage", end >= orders.size()},
                            {"pageNo", static_cast<int>(start / pageSize) + 1},
                            {"pageSize", pageSize},
                            {"total", total},
                            {"totalPage", (total + pageSize - 1) / pageSize},
                            {"rows", rows}};
    // The key goes back as the request sent it: that is how the program
    // tells the answer of its current query from an older one.
    return pagesim::WithData(pagesim::Reply(kCodeOk), QJsonObject{{"key", c.Body("key")}, {"pages", pages}});
}

// Gives the same list for every request; an empty rule gives an empty list with code 0.
QJsonObject CPageSimulator::AlarmTypes(Context &c)
{
    QJsonArray types;
    for (const AlarmType &type : kAlarmTypes)
        if (!c.bEmpty)
            types.append(QJsonObject{{"alarmType", type.code}, {"alarmName", QString::fromUtf8(type.name)}});
    return pagesim::WithData(pagesim::Reply(kCodeOk), types);
}

QJsonObject CPageSimulator::AlarmMessages(Context &c)
{
    if (!c.Channel(c.Body("channelId").toString()))
        return pagesim::Reply(kCodeNoChannel, QStringLiteral("通道不存在"));
    // The times are epoch milliseconds sent as text, cut down to seconds.
    const qint64 from = c.Body("startTime").toString().toLongLong() / 1000;
    const qint64 to = c.Body("endTime").toString().toLongLong() / 1000;
    // Only the types the program chose ("0" marks an empty slot).
    std::vector<const AlarmType *> chosen;
    // A code listed twice is kept twice, so it comes up twice as often in the rotation below.
    for (const QJsonValue &code : c.Body("alarmTypes").toArray())
        for (const AlarmType &type : kAlarmTypes)
            if (type.code == code.toInt())
                chosen.push_back(&type);
    QJsonArray alarms;
    // Alarms start at from rounded up to a half-hour multiple. They stop at to, at kMaxAlarms, or
    // at once when no known type was chosen.
    for (qint64 t = (from + kAlarmEverySeconds - 1) / kAlarmEverySeconds * kAlarmEverySeconds;
         !c.bEmpty && !chosen.empty() && t <= to && alarms.size() < kMaxAlarms; t += kAlarmEverySeconds) {
        // The slot number picks the type in turn: with chosen codes 2 and 4, the alarm at 7 * 1800
        // seconds is slot 7, and 7 % 2 = 1 gives type 4.
        const AlarmType *type = chosen[static_cast<size_t>(t / kAlarmEverySeconds) % chosen.size()];
        alarms.append(QJsonObject{
            {"alarmTime", t * 1000}, {"alarmType", type->code}, {"alarmName", QString::fromUtf8(type->name)}});
    }
    return pagesim::WithData(pagesim::Reply(kCodeOk), alarms);
}
