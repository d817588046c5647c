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
#include <cstring>
#include <string>

namespace {

constexpr int kLetterShift = 7;
constexpr int kDigitShift = 3;

// A task row's bytes besides its texts (keys, numbers, punctuation; about
// 400), and per entry of its limits.
constexpr int kRowBytesBesideTexts = 512;
constexpr int kBytesPerLimit = 80;
constexpr int kCacheLine = 64;

constexpr char Shift(char c, int direction)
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

QString Descrambled(const QString &text)
{
    return QString::fromUtf8(DescrambleString(text.toUtf8().toStdString()).c_str());
}

// Whether a UTF-16 unit goes into a JSON text as the one byte it is.
bool PlainAscii(char16_t c)
{
    return c >= 0x20 && c < 0x80 && c != u'"' && c != u'\\';
}

// ASCII with letters and digits shifted one way.
struct ScrambleTable {
    char to[128] = {};
    constexpr ScrambleTable()
    {
        for (int c = 0; c < 128; ++c)
            to[c] = Shift(char(c), 1);
    }
    constexpr char operator[](char16_t c) const { return to[c]; }
};
constexpr ScrambleTable kScrambled{};

// A JSON object written member by member in QJsonDocument's compact form;
// the caller gives the members in key order. The save at quit writes every
// row, and the tasks' strings are what it waits for (their memory), so the
// text goes into one buffer sized up front, and a string is read once:
// plain ASCII is copied (and scrambled) in the same pass that checks it,
// and only from its first other character on is it converted and escaped.
class CompactJsonWriter {
public:
    // sizeHint: the bytes the text will likely take; more grows the buffer.
    explicit CompactJsonWriter(int sizeHint) : m_out(std::max(sizeHint, 16), Qt::Uninitialized)
    {
        m_at = m_out.data();
        m_end = m_at + m_out.size();
        BeginObject();
    }
    void BeginObject()
    {
        Room(2);
        Separate();
        *m_at++ = '{';
        m_first = true;
    }
    void EndObject()
    {
        Room(1);
        *m_at++ = '}';
        m_first = false;
    }
    void BeginArray()
    {
        Room(2);
        Separate();
        *m_at++ = '[';
        m_first = true;
    }
    void EndArray()
    {
        Room(1);
        *m_at++ = ']';
        m_first = false;
    }
    template <size_t N> void Key(const char (&key)[N])
    {
        Room(int(N) + 3);
        Separate();
        *m_at++ = '"';
        std::memcpy(m_at, key, N - 1);
        m_at += N - 1;
        *m_at++ = '"';
        *m_at++ = ':';
        m_first = true;
    }
    // scrambled: the stored form of a token or key (letters and digits
    // shifted), as ScrambleString gives it for the UTF-8 text.
    template <size_t N> void String(const char (&key)[N], const QString &value, bool scrambled = false)
    {
        Key(key);
        const auto *chars = reinterpret_cast<const char16_t *>(value.constData());
        const int size = value.size();
        Room(size + 2);
        *m_at++ = '"';
        int i = 0;
        if (scrambled) {
            for (; i < size && PlainAscii(chars[i]); ++i)
                m_at[i] = kScrambled[chars[i]];
        } else {
            for (; i < size && PlainAscii(chars[i]); ++i)
                m_at[i] = char(chars[i]);
        }
        m_at += i;
        // The ASCII before it is whole: the rest starts on a character.
        if (i < size)
            Escaped(QStringView(value).mid(i).toUtf8(), scrambled);
        Room(1);
        *m_at++ = '"';
        m_first = false;
    }
    template <size_t N> void Number(const char (&key)[N], int value)
    {
        Key(key);
        Room(12);
        m_at = std::to_chars(m_at, m_end, value).ptr;
        m_first = false;
    }
    template <size_t N> void Number(const char (&key)[N], double value)
    {
        Key(key);
        // As the JSON writer: whole numbers that fit 64 bits in full.
        if (!std::isfinite(value)) {
            Append("null", 4);
        } else if (value == std::floor(value) && value >= -9.2233720368547758e18 && value < 9.2233720368547758e18) {
            Room(21);
            m_at = std::to_chars(m_at, m_end, qint64(value)).ptr;
        } else {
            const QByteArray text = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
            Append(text.constData(), text.size());
        }
        m_first = false;
    }
    template <size_t N> void Bool(const char (&key)[N], bool value)
    {
        Key(key);
        if (value)
            Append("true", 4);
        else
            Append("false", 5);
        m_first = false;
    }
    QByteArray Finish()
    {
        EndObject();
        m_out.resize(int(m_at - m_out.constData()));
        return std::move(m_out);
    }

private:
    void Separate()
    {
        if (!m_first)
            *m_at++ = ',';
    }
    // At least n bytes free at m_at.
    void Room(int n)
    {
        if (m_end - m_at < n)
            Grow(n);
    }
    void Grow(int n)
    {
        const int used = int(m_at - m_out.constData());
        m_out.resize(std::max(2 * m_out.size(), used + n));
        m_at = m_out.data() + used;
        m_end = m_out.data() + m_out.size();
    }
    void Append(const char *bytes, int size)
    {
        Room(size);
        std::memcpy(m_at, bytes, size_t(size));
        m_at += size;
    }
    // UTF-8 text with JSON's escapes (each byte at most six).
    void Escaped(const QByteArray &utf8, bool scrambled)
    {
        Room(6 * utf8.size());
        for (char c : utf8) {
            if (scrambled)
                c = Shift(c, 1);
            switch (c) {
            case '"':
                Put2('\\', '"');
                break;
            case '\\':
                Put2('\\', '\\');
                break;
            case '\b':
                Put2('\\', 'b');
                break;
            case '\f':
                Put2('\\', 'f');
                break;
            case '\n':
                Put2('\\', 'n');
                break;
            case '\r':
                Put2('\\', 'r');
                break;
            case '\t':
                Put2('\\', 't');
                break;
            default:
                if (uchar(c) < 0x20) {
                    static const char hex[] = "0123456789abcdef";
                    Put2('\\', 'u');
                    Put2('0', '0');
                    Put2(hex[uchar(c) >> 4], hex[uchar(c) & 15]);
                } else {
                    *m_at++ = c;
                }
            }
        }
    }
    void Put2(char a, char b)
    {
        m_at[0] = a;
        m_at[1] = b;
        m_at += 2;
    }

    QByteArray m_out;
    char *m_at;
    char *m_end;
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
    // The sizes are read first, all at once, for the buffer's one size: the
    // strings' memory is fetched side by side instead of one after another.
    const QString *const texts[] = {&s.AccessToken,      &s.AppKey,         &s.QUVEXAuthAddr,   &s.QUVEXPlatAddr,
                                    &s.filePath,         &s.strChannelName, &s.strDeviceSerial, &s.strEndTime,
                                    &s.strGBChannelCode, &s.strPlatid,      &s.strSafeKey,      &s.strStartTime,
                                    &s.strStoreName,     &s.strTaskIndex,   &s.strUserName};
    int textBytes = 0;
    for (const QString *text : texts) {
        textBytes += text->size();
        // The next line of a longer text, asked for now as well.
        __builtin_prefetch(reinterpret_cast<const char *>(text->constData()) + kCacheLine);
    }
    CompactJsonWriter w(kRowBytesBesideTexts + kBytesPerLimit * int(s.LimitTime.size()) + textBytes);
    w.String("AccessToken", s.AccessToken, true);
    w.String("AppKey", s.AppKey, true);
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
    // The row first: it fetches all of the task's texts at once, where
    // these checks waited for two of them one after the other.
    const QByteArray text = RowText(s);
    if (s.strDeviceSerial.isEmpty() || s.strChannelName.isEmpty()) {
        DL_LOG(TRESSIC_INFO, "[vrq]taskInfo.strDeviceSerial.isEmpty() || taskInfo.strChannelName.isEmpty()\n");
        return false;
    }
    SqlMgr *db = SqlMgr::getInstance();
    if (!OpenDb(SqlMgr::DOWNLOAD_DB))
        return false;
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
