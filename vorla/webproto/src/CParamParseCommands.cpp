// Arguments of the small commands: play mode, tool bars, layout, order type,
// volume, talk and time-line events.
#include "CParamParse.h"

#include "ParseHelpers.h"

#include <QJsonArray>
#include <QJsonValue>
#include <algorithm>

namespace {

// Caps in UTF-16 code units, applied through CutUtf16 to the time-line title and to each event
// name.
const int kTitleUnits = 16;
const int kEventNameUnits = 32;

// The argument object; nullopt unless the text is a JSON object.
std::optional<QJsonObject> ArgumentObject(const QString &arguments)
{
    const auto doc = webproto::ParseDocument(arguments);
    if (!doc || !doc->isObject())
        return std::nullopt;
    return doc->object();
}

// Writes *out only on success: a null out, non-object arguments, or a missing or non-numeric key
// return false and leave *out unchanged.
bool ParseOneNumber(const QString &arguments, const QString &key, int *out)
{
    if (!out)
        return false;
    const auto obj = ArgumentObject(arguments);
    if (!obj)
        return false;
    const QJsonValue v = obj->value(key);
    if (!v.isDouble())
        return false;
    *out = webproto::JsonNumberToInt(v);
    return true;
}

// Device serial, channel and window of a volume or talk command.
void ReadCmdTarget(const QJsonObject &obj, stCmd &cmd)
{
    // A missing channel reads as 0 and a missing window index as -1.
    cmd.strParam1 = ReadString(obj, QStringLiteral("deviceSerial"), QString());
    cmd.iValue = ReadInt(obj, QStringLiteral("channelNo"), 0);
    cmd.iWndIndex = ReadInt(obj, QStringLiteral("index"), -1);
}

} // namespace

bool CParamParse::ParseChangeModel(QString arguments, int *model)
{
    return ParseOneNumber(arguments, QStringLiteral("model"), model);
}

bool CParamParse::ParseShowMainTool(QString arguments, int *show)
{
    return ParseOneNumber(arguments, QStringLiteral("show"), show);
}

bool CParamParse::ParseShowSmallTool(QString arguments, int *show)
{
    return ParseOneNumber(arguments, QStringLiteral("show"), show);
}

bool CParamParse::ParseSetLayout(QString arguments, int *layout)
{
    // The key is spelled with a capital L, unlike the lower-case keys of the neighbouring
    // commands.
    return ParseOneNumber(arguments, QStringLiteral("Layout"), layout);
}

bool CParamParse::ParseChangePosType(QString arguments, stOrderTypeParam *param)
{
    if (!param)
        return false;
    const auto parsed = webproto::ParseTopObject(arguments);
    if (!parsed)
        return false;
    const QJsonObject &obj = *parsed;
    // An empty object succeeds without touching param; otherwise a missing or mistyped orderName
    // or orderType resets that field to an empty string or 0.
    if (!obj.isEmpty()) {
        const QJsonValue name = obj.value(QStringLiteral("orderName"));
        param->orderName = name.isString() ? name.toString() : QString();
        const QJsonValue type = obj.value(QStringLiteral("orderType"));
        param->orderType = type.isDouble() ? webproto::JsonNumberToInt(type) : 0;
    }
    return true;
}

bool CParamParse::ParseVolumeParam(QString arguments, stCmd *cmd)
{
    if (!cmd)
        return false;
    const auto obj = ArgumentObject(arguments);
    if (!obj)
        return false;
    // iKind is 0 for this volume command and 2 in ParseTalkParam.
    cmd->iKind = 0;
    ReadCmdTarget(*obj, *cmd);
    cmd->iSoundOn = ReadInt(*obj, QStringLiteral("volumeSwitch"), 1);
    // The player takes a percentage; anything else would wrap its 16-bit scale.
    cmd->iVolume = std::clamp(ReadInt(*obj, QStringLiteral("volume"), 50), 0, 100);
    return true;
}

bool CParamParse::ParseTalkParam(QString arguments, stCmd *cmd)
{
    if (!cmd)
        return false;
    const auto obj = ArgumentObject(arguments);
    if (!obj)
        return false;
    cmd->iKind = 2;
    ReadCmdTarget(*obj, *cmd);
    cmd->iResult = ReadInt(*obj, QStringLiteral("talkMode"), 0);
    return true;
}

bool CParamParse::ParseTimeRecordOrders(QString arguments, stCmd *cmd, std::vector<stTimeEventInfo> &events)
{
    if (!cmd)
        return false;
    const auto obj = ArgumentObject(arguments);
    if (!obj)
        return false;
    // The title is written before the data array is checked, so a call that fails for a missing
    // array still changes strParam2.
    cmd->strParam2 = webproto::CutUtf16(ReadString(*obj, QStringLiteral("TitleName"), QString()), kTitleUnits);
    const QJsonValue data = obj->value(QStringLiteral("data"));
    if (!data.isArray())
        return false;
    // Non-object items are skipped and each kept event is appended, so events keeps whatever it
    // held before the call.
    for (const QJsonValue &item : data.toArray()) {
        if (!item.isObject())
            continue;
        const QJsonObject entry = item.toObject();
        stTimeEventInfo ev;
        // The event time is read as a 64-bit number and stored as decimal text; a missing time
        // becomes "0".
        ev.time = QString::number(static_cast<qlonglong>(Readll(entry, QStringLiteral("eventTime"), 0)));
        ev.name = webproto::CutUtf16(ReadString(entry, QStringLiteral("eventName"), QString()), kEventNameUnits);
        events.push_back(ev);
    }
    return true;
}
