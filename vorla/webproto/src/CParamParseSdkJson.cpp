// Device description and record-file list of the cloud-stream SDK, and the
// platform API's answer code.
#include "CParamParse.h"

#include "ParseHelpers.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {

// The integer under the key when it is a JSON number.
bool Number(const QJsonObject &obj, const char *key, int &out)
{
    // When the value is not a number, out is left alone, so defaults already in the caller's
    // struct survive.
    const QJsonValue v = obj.value(QLatin1String(key));
    if (!v.isDouble())
        return false;
    out = webproto::JsonNumberToInt(v);
    return true;
}

bool Text(const QJsonObject &obj, const char *key, QString &out)
{
    const QJsonValue v = obj.value(QLatin1String(key));
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

// A file time in seconds since 1970; before 1970 is no recording time (and
// -1 would read as an unset segment end).
std::optional<int64_t> FileTime(const QString &text)
{
    // A negative result, such as a time before 1970, is refused just like text that does not read
    // as a time.
    const auto secs = webproto::LocalTimeSeconds(text);
    if (!secs || *secs < 0)
        return std::nullopt;
    return secs;
}

QJsonObject TopObject(const QJsonDocument &doc)
{
    // A document whose top is an array gives an empty object, so the FileSize check below then
    // fails.
    return doc.isObject() ? doc.object() : QJsonObject();
}

} // namespace

bool CParamParse::ParseRecordFileList(QString json, RecordFrameVector *frames, bool merge)
{
    // frames must be non-null and the text non-empty; a FileSize of 0 returns true without looking
    // at FileList.
    if (!frames || json.isEmpty())
        return false;
    const auto doc = webproto::ParseDocument(json);
    if (!doc)
        return false;
    const QJsonObject top = TopObject(*doc);
    int fileSize = 0;
    if (!Number(top, "FileSize", fileSize))
        return false;
    if (fileSize == 0)
        return true;
    const QJsonValue list = top.value(QStringLiteral("FileList"));
    if (!list.isArray())
        return false;

    // Entries are gathered apart from frames, and frames receives them in one append after every
    // entry has been read.
    RecordFrameVector found;
    bool havePrevious = false;
    time_t previousEnd = -1;
    for (const QJsonValue &item : list.toArray()) {
        if (!item.isObject())
            continue;
        const QJsonObject file = item.toObject();
        stRecordFrame frame;
        // FileSource is optional: when it is missing, the frame keeps its default source.
        Number(file, "FileSource", frame.iFileSource);
        QString startText, endText;
        if (!Text(file, "StartTime", startText) || !Text(file, "EndTime", endText))
            continue;
        // A time that does not read is no time: the entry goes, nothing is invented.
        const auto start = FileTime(startText);
        const auto end = FileTime(endText);
        if (!start || !end)
            continue;
        frame.tStartTime = static_cast<time_t>(*start);
        frame.tEndTime = static_cast<time_t>(*end);
        // With merge, files 10:00–10:05 and 10:05–10:10 become one frame from 10:00 to 10:10,
        // keeping the first file's source; a gap of even one second keeps two frames.
        if (merge && havePrevious && !found.empty() && frame.tStartTime == previousEnd)
            found.back().tEndTime = frame.tEndTime;
        else
            found.push_back(frame);
        havePrevious = true;
        // The end is tracked from the last accepted entry, merged or not, so a run of touching
        // files merges into one frame.
        previousEnd = frame.tEndTime;
    }
    frames->insert(frames->end(), found.begin(), found.end());
    return true;
}

bool CParamParse::ParseDeviceCapability(QString json, stDevDetailInfo *info)
{
    if (!info || json.isEmpty())
        return false;
    const auto doc = webproto::ParseDocument(json);
    if (!doc || !doc->isObject())
        return false;
    const QJsonObject top = doc->object();

    // Written into a copy and committed at once: all or nothing.
    stDevDetailInfo d = *info;
    int n = 0;
    Text(top, "capability", d.strCapability);
    Text(top, "devSerial", d.strDevSerial);
    if (Number(top, "download", n))
        d.iDownload = n >= 1 ? 1 : 0;
    Number(top, "support_quickplay_way", d.iSupportQuickplayWay);
    Number(top, "channelNo", d.iChannelNo);
    Number(top, "videoLevel", d.iVideoLevel);
    // Only 1 counts as encrypted, while support_talk below treats any non-zero value as true.
    if (Number(top, "isEncrypt", n))
        d.bIsEncrypt = n == 1;
    Number(top, "type", d.iType);
    if (Number(top, "support_talk", n))
        d.bSupportTalk = n != 0;
    if (Number(top, "support_ptz", n))
        d.bSupportPtz = n == 1;
    if (Number(top, "ptz_top_bottom", n))
        d.bPtzTopBottom = n == 1;
    if (Number(top, "ptz_left_right", n))
        d.bPtzLeftRight = n == 1;
    if (Number(top, "ptz_preset", n))
        d.bPtzPreset = n == 1;

    // The list describes this device only: a second read must not add it again.
    d.videoQualityInfos.clear();
    const QJsonValue qualities = top.value(QStringLiteral("videoQualityInfos"));
    if (qualities.isArray()) {
        for (const QJsonValue &item : qualities.toArray()) {
            if (!item.isObject())
                continue;
            const QJsonObject q = item.toObject();
            stVideoQualityInfo quality;
            // A quality entry needs all three members with the right types; when one of them is
            // missing, the entry is skipped.
            if (!Number(q, "streamType", quality.iStreamType) || !Number(q, "videoLevel", quality.iVideoLevel) ||
                !Text(q, "videoQualityName", quality.strVideoQualityName))
                continue;
            d.videoQualityInfos.push_back(quality);
        }
    }
    *info = d;
    return true;
}

bool CParamParse::ParseApiCode(QString json)
{
    const auto doc = webproto::ParseDocument(json);
    if (!doc || !doc->isObject())
        return false;
    const QJsonValue code = doc->object().value(QStringLiteral("code"));
    if (!code.isString())
        return false;
    // The code must arrive as text: "200" gives true, while the JSON number 200 fails the isString
    // check above.
    return webproto::DecimalTextToInt(code.toString()) == 200;
}
