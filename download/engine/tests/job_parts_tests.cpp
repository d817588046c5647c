// The download job's pure parts: allowed-period filter, record list, file
// names, stored rows, the stored-field shift and the thumbnail mask.
#include "AppDirTest.h"
#include "DownloadFixture.h"

#include "download/engine/RecordFileName.h"
#include "download/engine/RecordSegments.h"
#include "download/engine/StoredTaskRecord.h"
#include "download/engine/ThumbnailMask.h"
#include "suite/testing/TestSeed.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <random>
#include <set>

using quol_downloader::LIMIT_TIME;

namespace {

// The filter as first written: every second of every period and segment.
RecordSegmentList PerSecondReference(const RecordSegmentList &segments, const std::vector<LIMIT_TIME> &periods)
{
    // A period or segment (a, b) covers the seconds a+1 through b, so (1100, 1200) puts 1101..1200
    // in the set, and an entry with b <= a covers nothing.
    std::set<int64_t> allowed, recorded;
    for (const LIMIT_TIME &p : periods)
        for (int64_t t = p.Limited_start + 1; t <= p.Limited_end; ++t)
            allowed.insert(t);
    for (const RecordSegment &s : segments)
        for (int64_t t = s.first + 1; t <= s.second; ++t)
            recorded.insert(t);
    RecordSegmentList runs;
    // std::set yields seconds in ascending order without repeats, so t - back().second < 2 means t
    // directly follows the run's last second and extends it; any larger gap opens a new run (t,
    // t). Allowed seconds 1101..1200 and 1202..1300 give (1101, 1200) and (1202, 1300).
    for (int64_t t : recorded) {
        if (!allowed.count(t))
            continue;
        if (!runs.empty() && t - runs.back().second < 2)
            runs.back().second = t;
        else
            runs.emplace_back(t, t);
    }
    return runs;
}

// Builds LIMIT_TIME values with only a start and an end, kept in the given order, which matters
// wherever the first period is looked at.
std::vector<LIMIT_TIME> Periods(std::initializer_list<std::pair<int64_t, int64_t>> list)
{
    std::vector<LIMIT_TIME> out;
    for (const auto &p : list) {
        LIMIT_TIME l;
        l.Limited_start = p.first;
        l.Limited_end = p.second;
        out.push_back(l);
    }
    return out;
}

} // namespace

TEST(AllowedPeriodFilter, MatchesThePerSecondReference)
{
    struct Case {
        const char *name;
        RecordSegmentList segments;
        std::vector<LIMIT_TIME> periods;
    };
    // Each fixed case must report Filtered and leave exactly the reference's runs: "touching
    // periods join" gives one run 1101..1300, and "edge seconds" keeps only second 1001, as (1001,
    // 1001).
    const std::vector<Case> cases = {
        {"inside", {{1000, 2000}}, Periods({{1100, 1200}})},
        {"two periods, one segment", {{1000, 2000}}, Periods({{1100, 1200}, {1500, 1600}})},
        {"touching periods join", {{1000, 2000}}, Periods({{1100, 1200}, {1200, 1300}})},
        {"gap of one second splits", {{1000, 2000}}, Periods({{1100, 1200}, {1201, 1300}})},
        {"overlapping segments", {{1000, 1500}, {1400, 2000}}, Periods({{900, 2100}})},
        {"unsorted periods", {{1000, 2000}}, Periods({{1500, 1600}, {1100, 1200}})},
        {"edge seconds", {{1000, 1001}}, Periods({{999, 1001}})},
    };
    for (const Case &c : cases) {
        RecordSegmentList segments = c.segments;
        EXPECT_EQ(RecordSegments::FilterByLimitTime(segments, c.periods), RecordSegments::FilterResult::Filtered)
            << c.name;
        EXPECT_EQ(segments, PerSecondReference(c.segments, c.periods)) << c.name;
    }

    // The random rounds draw from suite::TestSeed, and the trace attaches SeedNote(seed) to any
    // failure in them.
    const unsigned seed = suite::TestSeed();
    SCOPED_TRACE(suite::SeedNote(seed));
    std::mt19937 random(seed);
    // Starts of 0..60, lengths of 0..15 and one to four entries of each kind keep the per-second
    // reference cheap; zero-length entries cover no second.
    std::uniform_int_distribution<int> at(0, 60), length(0, 15), count(1, 4);
    for (int round = 0; round < 500; ++round) {
        RecordSegmentList segments;
        std::vector<LIMIT_TIME> periods;
        for (int i = count(random); i > 0; --i) {
            const int s = at(random);
            segments.emplace_back(s, s + length(random));
        }
        for (int i = count(random); i > 0; --i) {
            const int s = at(random);
            LIMIT_TIME l;
            l.Limited_start = s;
            l.Limited_end = s + length(random);
            periods.push_back(l);
        }
        const RecordSegmentList before = segments;
        RecordSegments::FilterByLimitTime(segments, periods);
        // Starts here are never negative and there is always a period, so the only skip rule a
        // round can meet is a first period exactly kWholeDaySpan long; such rounds keep their
        // segments and are not compared.
        if (periods.front().Limited_end - periods.front().Limited_start == RecordSegments::kWholeDaySpan)
            continue;
        EXPECT_EQ(segments, PerSecondReference(before, periods)) << "round " << round;
    }
}

TEST(AllowedPeriodFilter, SkipRulesAndNoOverlap)
{
    const RecordSegmentList original = {{1000, 2000}};
    struct Case {
        const char *name;
        std::vector<LIMIT_TIME> periods;
        RecordSegments::FilterResult result;
        RecordSegmentList expected;
    };
    // Each skip case returns Skipped and leaves the list as it was: a first period of 86399
    // seconds, a start of -1, or no periods. A period that misses every segment is still Filtered
    // and empties the list.
    const std::vector<Case> cases = {
        {"whole day", Periods({{1000, 1000 + 86399}}), RecordSegments::FilterResult::Skipped, original},
        {"unset start", Periods({{-1, 1500}}), RecordSegments::FilterResult::Skipped, original},
        {"no periods", {}, RecordSegments::FilterResult::Skipped, original},
        // Recordings outside the allowed periods are never streamed.
        {"no overlap", Periods({{3000, 4000}}), RecordSegments::FilterResult::Filtered, {}},
    };
    for (const Case &c : cases) {
        RecordSegmentList segments = original;
        EXPECT_EQ(RecordSegments::FilterByLimitTime(segments, c.periods), c.result) << c.name;
        EXPECT_EQ(segments, c.expected) << c.name;
    }
}

TEST(AllowedPeriodFilter, TenYearsFinishAtOnce)
{
    // Ten years is 315,360,000 seconds; the 100 ms bound rules out walking them one by one as the
    // reference does.
    const int64_t tenYears = int64_t(10) * 365 * 86400;
    RecordSegmentList segments = {{1000, 1000 + tenYears}};
    const auto started = std::chrono::steady_clock::now();
    RecordSegments::FilterByLimitTime(segments, Periods({{0, 2 * tenYears}}));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(100));
    // The segment covers from second 1001 on and the period reaches well past its end, so only the
    // start moves.
    EXPECT_EQ(segments, (RecordSegmentList{{1001, 1000 + tenYears}}));
}

TEST(RecordList, ParsesAndJoinsAdjacentSegmentsOfClassOne)
{
    // Four entries: two ten-minute ones meeting at 12:10, the first with FileSource 1, one with no
    // EndTime, and one from 13:00 to 13:05.
    const QByteArray list = R"({"FileSize":3,"FileList":[
        {"StartTime":"2021-03-04 12:00:00","EndTime":"2021-03-04 12:10:00","FileSource":1},
        {"StartTime":"2021-03-04 12:10:00","EndTime":"2021-03-04 12:20:00"},
        {"StartTime":"2021-03-04 13:00:00"},
        {"StartTime":"2021-03-04 13:00:00","EndTime":"2021-03-04 13:05:00"}]})";
    const int64_t t1200 = RecordSegments::ParseTime("2021-03-04 12:00:00");
    RecordSegmentList segments;
    // With class 1 the two entries meeting at 12:10 join into one segment 1200 seconds long,
    // leaving two segments.
    ASSERT_TRUE(RecordSegments::ParseRecordList(list, 1, segments));
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0], RecordSegment(t1200, t1200 + 1200));
    // This call reuses the list and finds three, not five, so each call replaces what the list
    // held; with class 0 nothing joins.
    ASSERT_TRUE(RecordSegments::ParseRecordList(list, 0, segments));
    EXPECT_EQ(segments.size(), 3u);

    // Empty text, text that isn't JSON, a FileSize of 0, a FileSize given as a string and a
    // FileList that is an object rather than an array are each refused.
    for (const QByteArray &bad :
         {QByteArray(), QByteArray("not json"), QByteArray(R"({"FileSize":0,"FileList":[]})"),
          QByteArray(R"({"FileSize":"1","FileList":[]})"), QByteArray(R"({"FileSize":1,"FileList":{}})")})
        EXPECT_FALSE(RecordSegments::ParseRecordList(bad, 0, segments)) << bad.constData();
}

class RecordFileNameTest : public DownloadFixture {};

TEST_F(RecordFileNameTest, NamesAreSanitisedAndUnique)
{
    // Spaces and colons go, hyphens stay.
    EXPECT_EQ(SanitizeFileName("2021-03-04 12:00:00"), "2021-03-04120000");
    QString name;
    const QString expected = "AB_C1_2021-03-04120000_2021-03-04123000";
    // Parts join with underscores after the same cleaning, "A B" to "AB" and "C:1" to "C1".
    // Nothing here creates the file, so the first call must leave its name taken for the next
    // calls to get (1) and then (2).
    ASSERT_TRUE(MakeRecordFileName("A B", "C:1", "2021-03-04 12:00:00", "2021-03-04 12:30:00", Folder(), name));
    EXPECT_EQ(name, expected + ".mp4");
    MakeRecordFileName("A B", "C:1", "2021-03-04 12:00:00", "2021-03-04 12:30:00", Folder(), name);
    EXPECT_EQ(name, expected + "(1).mp4");
    MakeRecordFileName("A B", "C:1", "2021-03-04 12:00:00", "2021-03-04 12:30:00", Folder(), name);
    EXPECT_EQ(name, expected + "(2).mp4");

    // A name taken in the task's own folder, or by a plain copy in the
    // temporary folder, is not handed out again.
    const QString other = dir.path() + "/other";
    // The check looks at the folder it is given and at the temporary folder: S_C_1_2.mp4 under
    // other doesn't block that name in Folder(), while a Y file in other or a Z file in
    // TempFolder() each push the name to (1).
    QDir().mkpath(other);
    QFile(other + "/S_C_1_2.mp4").open(QIODevice::WriteOnly);
    MakeRecordFileName("S", "C", "1", "2", Folder(), name);
    EXPECT_EQ(name, "S_C_1_2.mp4");
    MakeRecordFileName("X", "C", "1", "2", other, name);
    EXPECT_EQ(name, "X_C_1_2.mp4");
    QFile(other + "/Y_C_1_2.mp4").open(QIODevice::WriteOnly);
    MakeRecordFileName("Y", "C", "1", "2", other, name);
    EXPECT_EQ(name, "Y_C_1_2(1).mp4");
    QFile(TempFolder() + "/Z_C_1_2.mp4").open(QIODevice::WriteOnly);
    MakeRecordFileName("Z", "C", "1", "2", other, name);
    EXPECT_EQ(name, "Z_C_1_2(1).mp4");
}

TEST(StoredFieldShift, RoundTripsAndShiftsOnlyLettersAndDigits)
{
    // All 62 ASCII letters and digits, followed by punctuation, a space, braces, a quote and the
    // three UTF-8 bytes of one CJK character.
    std::string all;
    for (char c = 'a'; c <= 'z'; ++c)
        all += c;
    for (char c = 'A'; c <= 'Z'; ++c)
        all += c;
    for (char c = '0'; c <= '9'; ++c)
        all += c;
    const std::string others = "-_.~ {}\"\xe4\xb8\xad";
    // The text must round-trip, every byte after the first 62 must stay as it was, and each of the
    // 62 must change; lower-case 'a' comes out upper-case.
    const std::string scrambled = ScrambleString(all + others);
    EXPECT_EQ(DescrambleString(scrambled), all + others);
    EXPECT_EQ(scrambled.substr(all.size()), others);
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_NE(scrambled[i], all[i]) << i;
    // Case swaps: a lower-case letter comes out upper-case.
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(scrambled[0])));
}

class StoredRecordTest : public DownloadFixture {};

TEST_F(StoredRecordTest, BackTaskRowHasTheTableKeysAndTypes)
{
    quol_downloader::DL_TASKINFO task = Task("B1", 60);
    // With filePath cleared and only the directory set, the stored filePath becomes the folder
    // with a trailing slash.
    task.request.path.filePath.clear();
    task.request.path.strDirectory = Folder();
    LIMIT_TIME far;
    // Times past 2^32 show that the row keeps 64-bit seconds instead of cutting them to 32 bits.
    far.Limited_start = int64_t(1) << 32;
    far.Limited_end = (int64_t(1) << 32) + 600;
    task.LimitTime = {far};
    layer->BackTask(&task);

    QString text;
    ASSERT_TRUE(SqlMgr::getInstance()->selectDownloadData("B1", text));
    const QJsonObject row = QJsonDocument::fromJson(text.toUtf8()).object();
    const QStringList strings = {"strPlatid",     "strGBChannelCode", "AccessToken",     "AppKey",
                                 "QUVEXAuthAddr", "QUVEXPlatAddr",    "strStartTime",    "strEndTime",
                                 "strStoreName",  "strChannelName",   "strDeviceSerial", "strSafeKey",
                                 "strTaskIndex",  "filePath",         "strUserName"};
    for (const QString &key : strings)
        EXPECT_TRUE(row.value(key).isString()) << key.toStdString();
    for (const char *key : {"iChannelNo", "Width", "Height", "videoType", "deviceClass", "Percent"})
        EXPECT_TRUE(row.value(key).isDouble()) << key;
    for (const char *key : {"bSupportFastDownload", "bOpenWater"})
        EXPECT_TRUE(row.value(key).isBool()) << key;
    EXPECT_EQ(row.value("Percent").toDouble(), 0.0);
    EXPECT_EQ(row.value("filePath").toString(), Folder() + "/");
    // AccessToken is stored changed, not as given; Load returns the original text for it and for
    // AppKey.
    EXPECT_NE(row.value("AccessToken").toString(), task.AccessToken);
    ASSERT_TRUE(row.value("LimitTime").isArray());

    // Back from the row: secrets in clear, 64-bit times intact.
    STORED_TASK stored;
    ASSERT_TRUE(StoredTaskRecord::Load("B1", stored));
    EXPECT_EQ(stored.AccessToken, task.AccessToken);
    EXPECT_EQ(stored.AppKey, task.AppKey);
    ASSERT_EQ(stored.LimitTime.size(), 1u);
    EXPECT_EQ(stored.LimitTime[0].Limited_start, far.Limited_start);
    EXPECT_EQ(stored.LimitTime[0].Limited_end, far.Limited_end);

    // A row without videoType and deviceClass keeps the defaults.
    QJsonObject trimmed = row;
    // A row lacking videoType and deviceClass falls back to 1 and 0.
    trimmed.remove("videoType");
    trimmed.remove("deviceClass");
    STORED_TASK defaults;
    ASSERT_TRUE(StoredTaskRecord::FromJson(QString::fromUtf8(QJsonDocument(trimmed).toJson()), defaults));
    EXPECT_EQ(defaults.videoType, 1);
    EXPECT_EQ(defaults.deviceClass, 0);

    // Both database files are the user's alone.
    SqlMgr::getInstance()->init(SqlMgr::FINISH_DB);
    for (const int db : {SqlMgr::DOWNLOAD_DB, SqlMgr::FINISH_DB}) {
        const QString path = SqlMgr::getInstance()->dbPath(db);
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        EXPECT_EQ(st.st_mode & 0777, 0600u) << path.toStdString();
    }
}

// The row as a JSON object, member by member, as the row's readers see it.
QJsonObject RowObject(const STORED_TASK &s)
{
    // Builds the expected row: fifteen text members, with AccessToken and AppKey passed through
    // ScrambleString, then numbers and flags, then LimitTime as objects whose times are doubles.
    // QJsonObject keeps its keys sorted, so the insertion order here doesn't change its text.
    QJsonObject o;
    for (const auto &[key, value] : std::initializer_list<std::pair<const char *, QString>>{
             {"strPlatid", s.strPlatid},
             {"strGBChannelCode", s.strGBChannelCode},
             {"AccessToken", QString::fromStdString(ScrambleString(s.AccessToken.toStdString()))},
             {"AppKey", QString::fromStdString(ScrambleString(s.AppKey.toStdString()))},
             {"QUVEXAuthAddr", s.QUVEXAuthAddr},
             {"QUVEXPlatAddr", s.QUVEXPlatAddr},
             {"strStartTime", s.strStartTime},
             {"strEndTime", s.strEndTime},
             {"strStoreName", s.strStoreName},
             {"strChannelName", s.strChannelName},
             {"strDeviceSerial", s.strDeviceSerial},
             {"strSafeKey", s.strSafeKey},
             {"strTaskIndex", s.strTaskIndex},
             {"filePath", s.filePath},
             {"strUserName", s.strUserName}})
        o.insert(key, value);
    o.insert("iChannelNo", s.iChannelNo);
    o.insert("bSupportFastDownload", s.bSupportFastDownload);
    o.insert("bOpenWater", s.bOpenWater);
    o.insert("Width", s.Width);
    o.insert("Height", s.Height);
    o.insert("videoType", s.videoType);
    o.insert("deviceClass", s.deviceClass);
    o.insert("Percent", s.Percent);
    QJsonArray limits;
    for (const LIMIT_TIME &l : s.LimitTime)
        limits.append(QJsonObject{{"Limited_start", double(l.Limited_start)}, {"Limited_end", double(l.Limited_end)}});
    o.insert("LimitTime", limits);
    return o;
}

TEST_F(StoredRecordTest, RowsAreCompactJsonAndIndentedRowsOfEarlierVersionsStillLoad)
{
    STORED_TASK plain;
    plain.strTaskIndex = "C1";
    plain.strDeviceSerial = "D1";
    plain.strChannelName = "Channel 1";
    plain.AccessToken = "token";
    plain.filePath = Folder() + "/a.mp4";
    STORED_TASK awkward = plain;
    // Text needing JSON escapes: quotes, backslash, the short control escapes, raw control bytes,
    // DEL, CJK, a four-byte UTF-8 character and a slash; U+2028 follows in strUserName.
    awkward.strStoreName = QString::fromUtf8("\"q\" \\ \b\f\n\r\t \x01\x1f \x7f 中文 \xf0\x9f\x8e\xa5 /");
    awkward.strUserName = QString::fromUtf8("ü\u2028");
    awkward.AppKey = "Key-09az";
    awkward.iChannelNo = -3;
    awkward.Width = 1920;
    awkward.Height = 1080;
    awkward.videoType = 2;
    awkward.bOpenWater = true;
    awkward.Percent = 37.25;
    // One period past 2^32, a -1 pair and a thirteen-digit end, each of which must come back
    // unchanged.
    awkward.LimitTime = Periods({{int64_t(1) << 32, (int64_t(1) << 32) + 600}, {-1, -1}, {0, 1700000000123}});
    STORED_TASK tiny = plain;
    // Percent values of 1e-7 here and 1e21 below check that very small and very large numbers come
    // out in the same form as Qt's.
    tiny.Percent = 1e-7;
    tiny.Width = 1000000;
    // 9007199254740992 is 2^53, the largest integer a double holds with every smaller integer
    // still exact, so it must survive the double used in the row.
    tiny.LimitTime = Periods({{1, 2}, {100000000000000000, 9007199254740992}});
    STORED_TASK huge = plain;
    huge.Percent = 1e21;
    // Scrambled texts that turn from ASCII to escapes and other scripts part
    // way, and texts far longer than a row's usual size.
    STORED_TASK mixed = plain;
    mixed.AccessToken = QString::fromUtf8("tok09\"en\\Zz-中\n文az");
    mixed.AppKey = QString::fromUtf8("é") + QString(300, QLatin1Char('k'));
    mixed.filePath = Folder() + "/" + QString(2000, QChar(0x00e9)) + "\x01.mp4";
    mixed.strStoreName = QString(5000, QLatin1Char('s')) + QString::fromUtf8("\t店");
    mixed.LimitTime = Periods({{7, 8}});
    // resize repeats the one period until there are 40.
    mixed.LimitTime.resize(40, mixed.LimitTime.front());
    for (const STORED_TASK &task : {plain, awkward, tiny, huge, mixed}) {
        // The text QJsonDocument writes compactly for the same object.
        const QString text = StoredTaskRecord::ToJson(task);
        // ToJson must equal QJsonDocument's compact text byte for byte, so its escapes, key order
        // and number forms have to follow Qt's.
        EXPECT_EQ(text.toStdString(),
                  QString::fromUtf8(QJsonDocument(RowObject(task)).toJson(QJsonDocument::Compact)).toStdString());
        STORED_TASK back;
        ASSERT_TRUE(StoredTaskRecord::FromJson(text, back));
        EXPECT_EQ(back.strStoreName, task.strStoreName);
        EXPECT_EQ(back.strUserName, task.strUserName);
        EXPECT_EQ(back.AppKey, task.AppKey);
        EXPECT_EQ(back.AccessToken, task.AccessToken);
        EXPECT_EQ(back.filePath, task.filePath);
        EXPECT_EQ(back.Percent, task.Percent);
        ASSERT_EQ(back.LimitTime.size(), task.LimitTime.size());
        for (size_t i = 0; i < task.LimitTime.size(); ++i) {
            EXPECT_EQ(back.LimitTime[i].Limited_start, task.LimitTime[i].Limited_start);
            EXPECT_EQ(back.LimitTime[i].Limited_end, task.LimitTime[i].Limited_end);
        }
    }
    // The finish row is written compactly as well.
    EXPECT_FALSE(StoredTaskRecord::FinishJson("a.mp4", Folder(), "C1").contains('\n'));

    // The row as earlier versions stored it, indented, read from the database.
    QJsonObject object = RowObject(awkward);
    object.insert("strTaskIndex", "OLD1");
    const QByteArray indented = QJsonDocument(object).toJson(QJsonDocument::Indented);
    // Confirms the text really is indented, so the load below reads a multi-line row.
    ASSERT_TRUE(indented.contains("\n    \"AccessToken\": "));
    SqlMgr *db = SqlMgr::getInstance();
    ASSERT_TRUE(db->init(SqlMgr::DOWNLOAD_DB));
    ASSERT_TRUE(db->insertData("OLD1", QString::fromUtf8(indented), SqlMgr::DOWNLOAD_DB));
    STORED_TASK old;
    ASSERT_TRUE(StoredTaskRecord::Load("OLD1", old));
    EXPECT_EQ(old.strTaskIndex, "OLD1");
    EXPECT_EQ(old.AccessToken, "token");
    EXPECT_EQ(old.strStoreName, awkward.strStoreName);
    EXPECT_EQ(old.filePath, awkward.filePath);
    EXPECT_TRUE(old.bOpenWater);
    ASSERT_EQ(old.LimitTime.size(), 3u);
    EXPECT_EQ(old.LimitTime[2].Limited_end, 1700000000123);
}

TEST_F(StoredRecordTest, AWaitingTaskRestoresIntoItsOwnFolder)
{
    // With filePath cleared, BackTask stores only the folder, and ContinueTask must put the
    // finished .mp4 in Folder() itself.
    quol_downloader::DL_TASKINFO task = Task("W1", 10);
    task.request.path.filePath.clear();
    layer->BackTask(&task);
    ASSERT_TRUE(layer->ContinueTask("W1"));
    ASSERT_TRUE(PollUntil([&] { return Reported("W1", quol_downloader::DL_STATUS_REPORTED); }));
    const QString path = ReportedPath("W1");
    EXPECT_EQ(QFileInfo(path).absolutePath(), Folder());
    EXPECT_TRUE(QFileInfo(path).fileName().endsWith(".mp4"));
}

TEST_F(StoredRecordTest, ARowOfAnotherPlatformIsRefused)
{
    // The settings name one platform address and the task another; the resumed task must end with
    // a notice and a failure and never start a search.
    WriteVorlaIni("0", "1", "https://plat.example.com");
    quol_downloader::DL_TASKINFO task = Task("X1", 10);
    task.QUVEXPlatAddr = "https://other.example.net";
    layer->BackTask(&task);
    ASSERT_TRUE(layer->ContinueTask("X1"));
    EXPECT_TRUE(HasNotice(QString::fromUtf8("参数异常")));
    ASSERT_TRUE(PollUntil([&] { return Reported("X1", quol_downloader::DL_STATUS_FAILED); }, 10000));
    EXPECT_EQ(Log().find("call StartSearch"), std::string::npos);
}

TEST_F(StoredRecordTest, ASaveOfAThousandRowsIsOneTransaction)
{
    SqlMgr *db = SqlMgr::getInstance();
    ASSERT_TRUE(db->init(SqlMgr::DOWNLOAD_DB));
    // beginRewrite through commitRewrite wraps the 1000 BackTask calls and one SaveFinishRecord.
    ASSERT_TRUE(db->beginRewrite(SqlMgr::DOWNLOAD_DB));
    for (int i = 0; i < 1000; ++i) {
        quol_downloader::DL_TASKINFO task = Task("S" + std::to_string(i), 60);
        layer->BackTask(&task);
    }
    SaveFinishRecord("f.mp4", Folder() + "/f.mp4", "S0");
    // Nothing is visible to another reader before the commit: the fresh
    // file reads empty, or is locked while the save writes pages out.
    {
        // A second connection on the rewrite file, keyed with the same 32-byte default key, must
        // count zero rows or get SQLITE_BUSY; any other row count would mean rows were visible
        // before the commit.
        sqlite3 *other = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(db->rewritePath(0)).constData(), &other), SQLITE_OK);
        sqlite3_key(other, SqlMgr::kDefaultDownloadKey, 32);
        sqlite3_stmt *st = nullptr;
        int rc = sqlite3_prepare_v2(other, "select count(*) from DOWNLOAD_DATA", -1, &st, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            EXPECT_EQ(sqlite3_column_int(st, 0), 0);
        else
            EXPECT_EQ(rc, SQLITE_BUSY) << sqlite3_errmsg(other);
        sqlite3_finalize(st);
        sqlite3_close(other);
    }
    ASSERT_TRUE(db->commitRewrite(SqlMgr::DOWNLOAD_DB));
    QStringList rows;
    db->selectAllDownloadData(rows);
    // The finish record for S0 takes that task's row out, so 1000 stored rows leave 999.
    EXPECT_EQ(rows.size(), 999);
}

TEST(ThumbnailMaskLayout, GeometryTable)
{
    struct Case {
        int width, height, textLength;
        int n, step, half;
    };
    // d = int((w + h) * sin(45 rad)); n = d / (26 * (len + 1)) + 1;
    // step = d / n + 78; half = step / 2.
    const std::vector<Case> cases = {
        {320, 180, 6, 3, 219, 109},
        {1920, 1080, 6, 15, 248, 124},
        {100, 50, 40, 1, 205, 102},
    };
    // Traced for 320x180 with six letters: 500 * sin(45 rad) = 425.4, cut to 425; n = 425 / 182 +
    // 1 = 3; step = 425 / 3 + 78 = 141 + 78 = 219; half = 109. With 40 letters 127 / 1066 is 0, so
    // n is 1.
    for (const Case &c : cases) {
        const ThumbnailMask::Geometry g = ThumbnailMask::Layout(c.width, c.height, c.textLength);
        EXPECT_EQ(g.n, c.n) << c.width;
        EXPECT_EQ(g.step, c.step) << c.width;
        EXPECT_EQ(g.half, c.half) << c.width;
    }
    // One column still gets a row.
    EXPECT_EQ(ThumbnailMask::Layout(100, 50, 40).rows(), 1);
}

class ThumbnailMaskTest : public DownloadFixture {};

TEST_F(ThumbnailMaskTest, MaskDrawsAlongTheDiagonalAndAFailedSaveKeepsThePicture)
{
    // A flat blue 320x180 picture saved at JPEG quality 100 and read back before and after
    // masking; more than 100 pixels must shift in gray by over 20.
    QImage plain(320, 180, QImage::Format_RGB32);
    plain.fill(QColor(20, 40, 160));
    const QString path = dir.path() + "/thumb.jpg";
    ASSERT_TRUE(plain.save(path, "jpg", 100));
    const QImage before(path);
    ASSERT_TRUE(ThumbnailMask::AddMaskByPath(path, "tester"));
    const QImage after(path);
    ASSERT_EQ(after.size(), before.size());
    int changed = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            changed += std::abs(qGray(after.pixel(x, y)) - qGray(before.pixel(x, y))) > 20;
    EXPECT_GT(changed, 100);

    // The masked copy cannot be written: the unmasked picture stays.
    QDir().mkpath(path + ".mask.jpg");
    const QByteArray bytes = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    EXPECT_FALSE(ThumbnailMask::AddMaskByPath(path, "tester"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
}
