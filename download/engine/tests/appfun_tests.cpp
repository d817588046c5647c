/*
 * Pins down the text and file helpers of Appfun through table-driven cases: size, speed and
 * remaining-time texts; file-name cleaning and string splitting; the checks on a stream file's
 * 40-byte header; time parsing and formatting; and INI reading and writing. The INI tests point
 * Appfun's application folder at a temporary directory with SetAppDirForTest. They reset it at the
 * end, so INI names given without a folder resolve inside that directory.
 */
#include "download/engine/Appfun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(Appfun, SizeSpeedAndDurationTexts)
{
    struct {
        int64_t bytes;
        const char *text;
    } sizes[] = {{0, "0.0MB"},
                 {1023, "1023.00B"},
                 {1024, "1.00KB"},
                 {1048576, "1024.00KB"},
                 {1048577, "1.00MB"},
                 {1073741824LL, "1024.00MB"},
                 {1073741825LL * 2, "2.00GB"}};
    for (const auto &c : sizes)
        EXPECT_EQ(Appfun::FormatFileSize(c.bytes), c.text) << c.bytes;

    EXPECT_EQ(Appfun::FormatSpeed(1048576), "1024.00KB/S");
    EXPECT_EQ(Appfun::FormatSpeed(2097152), "2.00MB/S");

    struct {
        int64_t total, done;
        double speed;
        const char *text;
    } durations[] = {{100, 0, 10, "00:00:00"},   {0, 10, 10, "00:00:00"},          {100, 10, 0, "00:00:00"},
                     {3761, 100, 1, "01:01:01"}, {86500, 100, 1, "> 1 day"},       {101, 100, 2, "00:00:01"},
                     {10, 100, 1, "00:00:01"},   {INT64_MAX, 1, 1e-300, "> 1 day"}};
    for (const auto &c : durations)
        EXPECT_EQ(Appfun::FormatDuration(c.total, c.done, c.speed), c.text) << c.total;
    EXPECT_EQ(::FormatDuration(3761, 100, 1), "01:01:01");
}

TEST(Appfun, FileNamesAndSplitting)
{
    // All of the listed characters are removed except the apostrophe and the percent sign,
    // although GetInvalidFileNameChars lists those two as well.
    EXPECT_EQ(Appfun::RemoveInvalidFileChars(QStringLiteral("a/b\\c:d*e?f\"g<h>i|j'%")),
              QStringLiteral("abcdefghij'%"));
    EXPECT_STREQ(Appfun::GetInvalidFileNameChars(), "\\/:*?\"<|'%>");

    std::vector<std::string> pieces;
    // Empty pieces are dropped, pieces are appended to what the vector already holds, and a null
    // string leaves it unchanged.
    Appfun::SplitString("a,,b,", pieces, ',');
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "b"}));
    Appfun::SplitString(",c", pieces, ',');
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "b", "c"}));
    Appfun::SplitString(nullptr, pieces, ',');
    EXPECT_EQ(pieces.size(), 3u);

    std::vector<int> numbers;
    // A piece that is not a number gives 0, leading digits are taken ("22abc" gives 22), and the
    // trailing empty piece is dropped.
    Appfun::SplitInt("1;x;22abc;", numbers, ';');
    EXPECT_EQ(numbers, (std::vector<int>{1, 0, 22}));
}

TEST(Appfun, StreamHeaders)
{
    // The header starts with "IMK4". Bytes 4 and 5 are read as 0x0102, so the low byte comes
    // first.
    unsigned char header[40] = {'I', 'M', 'K', '4', 0x02, 0x01};
    header[24] = 0x81;
    // Three bytes are too few for the file-header check. The full check needs all 40 bytes and a
    // non-null buffer.
    EXPECT_TRUE(Appfun::IsStreamFileHeader(header, 40));
    EXPECT_FALSE(Appfun::IsStreamFileHeader(header, 3));
    EXPECT_TRUE(Appfun::IsValidStreamHeader(header, 40));
    EXPECT_FALSE(Appfun::IsValidStreamHeader(header, 39));
    EXPECT_FALSE(Appfun::IsValidStreamHeader(nullptr, 40));
    header[4] = 0x01; // 0x0101 < 0x0102
    EXPECT_FALSE(Appfun::IsValidStreamHeader(header, 40));
    header[4] = 0x02;
    // Byte 24 set to 0x80 fails the check, where 0x81 passes.
    header[24] = 0x80;
    EXPECT_FALSE(Appfun::IsValidStreamHeader(header, 40));
    const unsigned char other[4] = {'X', 'Y', 'Z', 'W'};
    EXPECT_FALSE(Appfun::IsStreamFileHeader(other, 4));
}

TEST(Appfun, TimeTexts)
{
    // Text that does not parse as a time gives -1.
    EXPECT_EQ(Appfun::StringToTime(QStringLiteral("not a date")), -1);
    const int64_t t = 1700000000;
    EXPECT_EQ(Appfun::StringToTime(Appfun::TimeToString(QStringLiteral("ddd MMM d hh:mm:ss yyyy"), t)), t);
    // The printf-style format takes year, month, day, hour, minute and second in that order,
    // matching the Qt pattern yyyyMMdd-hhmmss. A null format gives an empty string.
    EXPECT_EQ(Appfun::FormatTime("_%d%02d%02d-%02d%02d%02d", t),
              Appfun::TimeToString(QStringLiteral("_yyyyMMdd-hhmmss"), t).toStdString());
    EXPECT_EQ(Appfun::FormatTime(nullptr, t), "");
    // The ISO text carries milliseconds, which are zero for a whole-second time.
    EXPECT_TRUE(Appfun::TimeToIsoString(t).contains(QLatin1String(".000")));
}

// The program's INI files are read as the profile functions read "Vorla.ini"
// (the older program wrote them with those): the same bytes, the same rules.
TEST(Appfun, IniValuesAreReadAsTheProfileFunctionsReadThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Appfun::SetAppDirForTest(dir.path());
    struct Row {
        const char *text, *group, *key, *expected;
    } rows[] = {
        {"[Keys]\r\nDownloadKey=k3y,with;marks\r\n", "Keys", "DownloadKey", "k3y,with;marks"},
        {"[config]\r\nSIZE = 12\r\n", "Config", "size", "12"},
        {"[Config]\nname=\"quoted\"\n", "Config", "name", "quoted"},
        {"[Config]\nname=a\\nb\n", "Config", "name", "a\\nb"},
        {"[Config]\nname=%U\n", "Config", "name", "%U"},
        {"[Config]\n;name=x\n", "Config", "name", "<missing>"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        QFile f(dir.filePath("DlCfg.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(row.text);
        f.close();
        // ReadIniString takes a name inside the application folder, and ReadIniValue takes a full
        // path. Both must give the same value for each row.
        EXPECT_EQ(Appfun::ReadIniString(row.group, row.key, "<missing>", "DlCfg.ini"), QString::fromUtf8(row.expected));
        QString value;
        EXPECT_EQ(Appfun::ReadIniValue(dir.filePath("DlCfg.ini"), row.group, row.key, &value) ? value : "<missing>",
                  QString::fromUtf8(row.expected));
    }
    // After the loop the file holds only the last row's text, so the default 3 comes back, also
    // with the group written in upper case.
    EXPECT_EQ(Appfun::ReadIniInt("CONFIG", "Size", 3, "DlCfg.ini"), 3); // the last row has none
    Appfun::SetAppDirForTest(QString());
}

TEST(Appfun, IniFilesAndFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Appfun::SetAppDirForTest(dir.path());

    EXPECT_EQ(Appfun::ReadIniInt("Config", "size", 10, "DlCfg.ini"), 10);
    Appfun::WriteIniString("Config", "size", "12", "DlCfg.ini");
    Appfun::WriteIniString("Config", "name", QStringLiteral("名\"字\\"), "DlCfg.ini");
    EXPECT_EQ(Appfun::ReadIniInt("Config", "size", 10, "DlCfg.ini"), 12);
    EXPECT_EQ(Appfun::ReadIniString("Config", "name", "", "DlCfg.ini"), QStringLiteral("名\"字\\"));
    // An empty group reads as the default, and writing under an empty group creates no file.
    EXPECT_EQ(Appfun::ReadIniInt("", "size", 7, "DlCfg.ini"), 7);
    Appfun::WriteIniString("", "size", "1", "Other.ini");
    EXPECT_FALSE(QFile::exists(dir.filePath("Other.ini")));

    const std::string deep = dir.path().toStdString() + "/a/b\\c/file.mp4";
    // For a path ending in file.mp4, the call reports false yet makes a/b/c, with the backslash
    // taken as a folder separator.
    EXPECT_FALSE(Appfun::CreateDirectories(deep)); // the file itself is not made
    EXPECT_TRUE(QDir(dir.filePath("a/b/c")).exists());
    EXPECT_TRUE(Appfun::CreateDirectories(dir.path().toStdString() + "/x/y"));
    EXPECT_TRUE(Appfun::MakePath(dir.filePath("m/n")));
    // MakePath reports success again when the folder already exists.
    EXPECT_TRUE(Appfun::MakePath(dir.filePath("m/n")));
    Appfun::SetAppDirForTest(QString());
}
