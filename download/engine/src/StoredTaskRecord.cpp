#include "download/engine/StoredTaskRecord.h"

#include "download/engine/SqlMgr.h"
#include "DlLog.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

constexpr int kLetterShift = 7;
constexpr int kDigitShift = 3;

char Shift(char c, int direction)
{
    if (c >= 'a' && c <= 'z')
        return char('A' + ((c - 'a') + direction * kLetterShift + 26) % 26);
    if (c >= 'A' && c <= 'Z')
        return char('a' + ((c - 'A') + direction * kLetterShift + 26) % 26);
    if (c >= '0' && c <= '9')
        return char('0' + ((c - '0') + direction * kDigitShift + 10) % 10);
    return c;
}

std::string ShiftAll(const std::string &text, int direction)
{
    std::string out = text;
    for (char &c : out)
        c = Shift(c, direction);
    return out;
}

QByteArray Scrambled(const QString &text)
{
    QByteArray out = text.toUtf8();
    for (char &c : out)
        c = Shift(c, 1);
    return out;
}

QString Descrambled(const QString &text)
{
    return QString::fromUtf8(DescrambleString(text.toUtf8().toStdString()).c_str());
}

// A JSON object written member by member in QJsonDocument's compact form;
// the caller gives the members in key order. Texts go into a std::string
// (inline appends) and plain ASCII values are copied without a UTF-8
// conversion: the save at quit writes every row.
class CompactJsonWriter {
public:
    CompactJsonWriter()
    {
        m_out.reserve(1024);
        BeginObject();
    }
    void BeginObject()
    {
        Separate();
        m_out += '{';
        m_first = true;
    }
    void EndObject()
    {
        m_out += '}';
        m_first = false;
    }
    void BeginArray()
    {
        Separate();
        m_out += '[';
        m_first = true;
    }
    void EndArray()
    {
        m_out += ']';
        m_first = false;
    }
    void Key(const char *key)
    {
        Separate();
        m_out += '"';
        m_out += key;
        m_out += "\":";
        m_first = true;
    }
    void String(const char *key, const QString &value)
    {
        const QChar *chars = value.constData();
        const int size = value.size();
        const auto plain = [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x80 && c != u'"' && c != u'\\'; };
        if (!std::all_of(chars, chars + size, plain)) {
            String(key, value.toUtf8());
            return;
        }
        Key(key);
        m_out += '"';
        const size_t at = m_out.size();
        m_out.resize(at + size_t(size));
        for (int i = 0; i < size; ++i)
            m_out[at + size_t(i)] = char(chars[i].unicode());
        m_out += '"';
        m_first = false;
    }
    void String(const char *key, const QByteArray &value)
    {
        Key(key);
        m_out += '"';
        const auto plain = [](char c) { return uchar(c) >= 0x20 && c != '"' && c != '\\'; };
        if (std::all_of(value.begin(), value.end(), plain)) {
            m_out.append(value.constData(), size_t(value.size()));
            m_out += '"';
            m_first = false;
            return;
        }
        for (const char c : value) {
            switch (c) {
            case '"':
                m_out += "\\\"";
                break;
            case '\\':
                m_out += "\\\\";
                break;
            case '\b':
                m_out += "\\b";
                break;
            case '\f':
                m_out += "\\f";
                break;
            case '\n':
                m_out += "\\n";
                break;
            case '\r':
                m_out += "\\r";
                break;
            case '\t':
                m_out += "\\t";
                break;
            default:
                if (uchar(c) < 0x20) {
                    static const char hex[] = "0123456789abcdef";
                    m_out += "\\u00";
                    m_out += hex[uchar(c) >> 4];
                    m_out += hex[uchar(c) & 15];
                } else {
                    m_out += c;
                }
            }
        }
        m_out += '"';
        m_first = false;
    }
    void Number(const char *key, double value)
    {
        Key(key);
        // As the JSON writer: whole numbers that fit 64 bits in full.
        if (!std::isfinite(value)) {
            m_out += "null";
        } else if (value == std::floor(value) && value >= -9.2233720368547758e18 && value < 9.2233720368547758e18) {
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, qint64(value)).ptr;
            m_out.append(digits, size_t(end - digits));
        } else {
            const QByteArray text = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
            m_out.append(text.constData(), size_t(text.size()));
        }
        m_first = false;
    }
    void Bool(const char *key, bool value)
    {
        Key(key);
        m_out += value ? "true" : "false";
        m_first = false;
    }
    QByteArray Finish()
    {
        EndObject();
        return QByteArray(m_out.data(), int(m_out.size()));
    }

private:
    void Separate()
    {
        if (!m_first)
            m_out += ',';
    }

    std::string m_out;
    bool m_first = true;
};

bool OpenDb(int db)
{
    return SqlMgr::getInstance()->init(db);
}

} // namespace

std::string ScrambleString(const std::string &text)
{
    return ShiftAll(text, 1);
}

std::string DescrambleString(const std::string &text)
{
    return ShiftAll(text, -1);
}

STORED_TASK StoredTaskRecord::FromTask(const quol_downloader::DL_TASKINFO &task)
{
    STORED_TASK s;
    s.strPlatid = task.strPlatid;
    s.strGBChannelCode = task.strGBChannelCode;
    s.AccessToken = task.AccessToken;
    s.AppKey = task.AppKey;
    s.QUVEXAuthAddr = task.QUVEXAuthAddr;
    s.QUVEXPlatAddr = task.QUVEXPlatAddr;
    s.strStartTime = task.strStartTime;
    s.strEndTime = task.strEndTime;
    s.strStoreName = task.strStoreName;
    s.strChannelName = task.strChannelName;
    s.strDeviceSerial = task.strDeviceSerial;
    s.strSafeKey = task.strSafeKey;
    s.iChannelNo = task.iChannelNo;
    s.strTaskIndex = QString::fromStdString(task.TaskIndex());
    // Without a target yet, the folder followed by "/": a resume splits this
    // at its last "/" into the task's folder and an empty name.
    s.filePath = task.request.path.filePath;
    if (s.filePath.isEmpty()) {
        s.filePath = task.request.path.strDirectory;
        if (s.filePath.isEmpty())
            s.filePath = task.strDownloadPath;
        s.filePath += QLatin1Char('/');
    }
    s.bSupportFastDownload = task.bSupportFastDownload;
    s.bOpenWater = task.bOpenWater;
    s.strUserName = task.strUserName;
    s.Width = task.Width;
    s.Height = task.Height;
    s.videoType = task.videoType;
    s.deviceClass = task.deviceClass;
    s.Percent = 0.0;
    s.LimitTime = task.LimitTime;
    return s;
}

QString StoredTaskRecord::ToJson(const STORED_TASK &s)
{
    return QString::fromUtf8(RowText(s));
}

QByteArray StoredTaskRecord::RowText(const STORED_TASK &s)
{
    // Written directly, members in the JSON object's key order: the save at
    // quit writes every row, and building a JSON object per row was most of
    // its time. The text is what QJsonDocument writes in its compact form.
    CompactJsonWriter w;
    w.String("AccessToken", Scrambled(s.AccessToken));
    w.String("AppKey", Scrambled(s.AppKey));
    w.Number("Height", s.Height);
    w.Key("LimitTime");
    w.BeginArray();
    for (const quol_downloader::LIMIT_TIME &l : s.LimitTime) {
        w.BeginObject();
        w.Number("Limited_end", double(l.Limited_end));
        w.Number("Limited_start", double(l.Limited_start));
        w.EndObject();
    }
    w.EndArray();
    w.Number("Percent", s.Percent);
    w.String("QUVEXAuthAddr", s.QUVEXAuthAddr);
    w.String("QUVEXPlatAddr", s.QUVEXPlatAddr);
    w.Number("Width", s.Width);
    w.Bool("bOpenWater", s.bOpenWater);
    w.Bool("bSupportFastDownload", s.bSupportFastDownload);
    w.Number("deviceClass", s.deviceClass);
    w.String("filePath", s.filePath);
    w.Number("iChannelNo", s.iChannelNo);
    w.String("strChannelName", s.strChannelName);
    w.String("strDeviceSerial", s.strDeviceSerial);
    w.String("strEndTime", s.strEndTime);
    w.String("strGBChannelCode", s.strGBChannelCode);
    w.String("strPlatid", s.strPlatid);
    w.String("strSafeKey", s.strSafeKey);
    w.String("strStartTime", s.strStartTime);
    w.String("strStoreName", s.strStoreName);
    w.String("strTaskIndex", s.strTaskIndex);
    w.String("strUserName", s.strUserName);
    w.Number("videoType", s.videoType);
    return w.Finish();
}

bool StoredTaskRecord::FromJson(const QString &text, STORED_TASK &s)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    const auto str = [&o](const char *key) { return o.value(QLatin1String(key)).toString(); };
    s.strPlatid = str("strPlatid");
    s.strGBChannelCode = str("strGBChannelCode");
    s.AccessToken = Descrambled(str("AccessToken"));
    s.AppKey = Descrambled(str("AppKey"));
    s.QUVEXAuthAddr = str("QUVEXAuthAddr");
    s.QUVEXPlatAddr = str("QUVEXPlatAddr");
    s.strStartTime = str("strStartTime");
    s.strEndTime = str("strEndTime");
    s.strStoreName = str("strStoreName");
    s.strChannelName = str("strChannelName");
    s.strDeviceSerial = str("strDeviceSerial");
    s.strSafeKey = str("strSafeKey");
    s.iChannelNo = o.value(QStringLiteral("iChannelNo")).toInt();
    s.strTaskIndex = str("strTaskIndex");
    s.filePath = str("filePath");
    s.bSupportFastDownload = o.value(QStringLiteral("bSupportFastDownload")).toBool();
    s.bOpenWater = o.value(QStringLiteral("bOpenWater")).toBool();
    s.strUserName = str("strUserName");
    s.Width = o.value(QStringLiteral("Width")).toInt();
    s.Height = o.value(QStringLiteral("Height")).toInt();
    s.hasVideoType = o.contains(QStringLiteral("videoType"));
    if (s.hasVideoType)
        s.videoType = o.value(QStringLiteral("videoType")).toInt();
    s.hasDeviceClass = o.contains(QStringLiteral("deviceClass"));
    if (s.hasDeviceClass)
        s.deviceClass = o.value(QStringLiteral("deviceClass")).toInt();
    s.Percent = o.value(QStringLiteral("Percent")).toDouble(0.0);
    s.LimitTime.clear();
    // 64-bit: a time after 2038 or a damaged value must not wrap to -1,
    // which would lift the restriction.
    for (const QJsonValue &v : o.value(QStringLiteral("LimitTime")).toArray()) {
        const QJsonObject item = v.toObject();
        quol_downloader::LIMIT_TIME l;
        l.Limited_start = qint64(item.value(QStringLiteral("Limited_start")).toDouble(-1));
        l.Limited_end = qint64(item.value(QStringLiteral("Limited_end")).toDouble(-1));
        s.LimitTime.push_back(l);
    }
    return true;
}

bool StoredTaskRecord::Store(const STORED_TASK &s)
{
    if (s.strDeviceSerial.isEmpty() || s.strChannelName.isEmpty()) {
        DL_LOG(TRESSIC_INFO, "[vrq]taskInfo.strDeviceSerial.isEmpty() || taskInfo.strChannelName.isEmpty()\n");
        return false;
    }
    SqlMgr *db = SqlMgr::getInstance();
    if (!OpenDb(SqlMgr::DOWNLOAD_DB))
        return false;
    const QByteArray text = RowText(s);
    // The save at quit fills a fresh, empty file: one statement per row.
    if (db->isRewriting(SqlMgr::DOWNLOAD_DB))
        return db->insertRow(s.strTaskIndex, text, SqlMgr::DOWNLOAD_DB) ||
               db->updateRow(s.strTaskIndex, text, SqlMgr::DOWNLOAD_DB);
    if (db->isDownloadDataExist(s.strTaskIndex))
        return db->updateRow(s.strTaskIndex, text, SqlMgr::DOWNLOAD_DB);
    return db->insertRow(s.strTaskIndex, text, SqlMgr::DOWNLOAD_DB);
}

bool StoredTaskRecord::Load(const QString &index, STORED_TASK &s)
{
    if (index.isEmpty() || !OpenDb(SqlMgr::DOWNLOAD_DB))
        return false;
    QString text;
    if (!SqlMgr::getInstance()->selectDownloadData(index, text) || text.isEmpty())
        return false;
    return FromJson(text, s);
}

QString StoredTaskRecord::FinishJson(const QString &fileName, const QString &path, const QString &index)
{
    QJsonObject o;
    o.insert(QStringLiteral("strFilename"), fileName);
    o.insert(QStringLiteral("strIndex"), index);
    o.insert(QStringLiteral("strPath"), path);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

void SaveFinishRecord(const QString &fileName, const QString &path, const QString &index)
{
    if (fileName.isEmpty() || index.isEmpty())
        return;
    SqlMgr *db = SqlMgr::getInstance();
    // Without a task database there is no row to drop; opening it would make
    // an empty one again right after the save at quit removed it.
    if (QFileInfo::exists(db->dbPath(SqlMgr::DOWNLOAD_DB)) && OpenDb(SqlMgr::DOWNLOAD_DB))
        db->deleteData(index, SqlMgr::DOWNLOAD_DB);
    const QString text = StoredTaskRecord::FinishJson(fileName, path, index);
    // A task downloaded again replaces its earlier finish row.
    if (!OpenDb(SqlMgr::FINISH_DB) ||
        (!db->insertData(index, text, SqlMgr::FINISH_DB) && !db->updateData(index, text, SqlMgr::FINISH_DB)))
        DL_LOG(TRESSIC_WARN, "finish record of a task not stored\n");
}
