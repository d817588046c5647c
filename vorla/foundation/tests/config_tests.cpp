#include "CBase64.h"
#include "CPublicConfig.h"
#include "CloudAddress.h"
#include "RSAHelper.h"
#include "TestTools.h"
#include "win32/CodePage.h"
#include "win32/Process.h"
#include "win32/Profile.h"

#include <QDate>
#include <QDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Each test gets an empty application folder and home folder.
class Config : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = testtools::scratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_ / "app");
        fs::create_directories(dir_ / "home");
        win32::SetAppDirForTest((dir_ / "app").string());
        oldHome_ = std::getenv("HOME") ? std::getenv("HOME") : "";
        ::setenv("HOME", (dir_ / "home").c_str(), 1);
        cfg_ = CPublicConfig::GetInstance();
        ini_ = (dir_ / "app" / "Vorla.ini").string();
    }
    void TearDown() override
    {
        ::setenv("HOME", oldHome_.c_str(), 1);
        win32::SetAppDirForTest("");
        fs::remove_all(dir_);
    }
    std::string raw(const char *group, const char *key)
    {
        std::string v;
        return win32::ReadProfileValue(ini_, group, key, &v) ? v : "<none>";
    }
    QString home() const { return QString::fromStdString((dir_ / "home").string()); }

    fs::path dir_;
    std::string oldHome_, ini_;
    CPublicConfig *cfg_ = nullptr;
};

QString today()
{
    QDate d = QDate::currentDate();
    return QStringLiteral("%1/%2/%3")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

} // namespace

TEST_F(Config, FirstStartWithoutSettingsFile)
{
    EXPECT_EQ(cfg_->GetConfigFilePath(), QString::fromStdString(ini_));
    EXPECT_EQ(cfg_->GetLayout(false), 3);
    EXPECT_FALSE(fs::exists(ini_)); // the layout reader writes nothing
    EXPECT_TRUE(cfg_->IsDigZoomInTip());
    EXPECT_TRUE(cfg_->IsStandardMp4());
    EXPECT_FALSE(cfg_->IsOpenSound());
    EXPECT_FALSE(cfg_->HasOpenSoundKey());
    EXPECT_FALSE(cfg_->IsDebugSwitch());
    EXPECT_FALSE(cfg_->IsBackForward());
    EXPECT_EQ(cfg_->GetTalkMode(), 0);
    EXPECT_EQ(cfg_->GetRecordRootPath(), home() + "/Record");
    EXPECT_EQ(raw("Path", "RecordPath"), (home() + "/Record").toStdString());
    EXPECT_EQ(cfg_->GetInstantKeepSecond(), 60);
    EXPECT_EQ(raw("InstantPlay", "KeepSecond"), "60");
    EXPECT_EQ(cfg_->GetErrorMessage(5), QStringLiteral("未定义的错误!"));
}

TEST_F(Config, TypedSettingsRoundTrip)
{
    cfg_->SetOpenSound(true);
    EXPECT_TRUE(cfg_->IsOpenSound());
    EXPECT_TRUE(cfg_->HasOpenSoundKey());
    cfg_->SetTalkMode(2);
    EXPECT_EQ(cfg_->GetTalkMode(), 2);
    cfg_->SetStandardMp4(false);
    EXPECT_FALSE(cfg_->IsStandardMp4());
    cfg_->SetDigZoomInTip();
    EXPECT_FALSE(cfg_->IsDigZoomInTip());
    cfg_->SetLayout(9, true);
    EXPECT_EQ(cfg_->GetLayout(true), 9);
    EXPECT_EQ(cfg_->GetLayout(false), 3);
    for (int i = 0; i < 5; ++i)
        cfg_->WriteValue("Alarmtype", QStringLiteral("chk%1").arg(i), QString::number(i * 2));
    EXPECT_EQ(cfg_->ReadValue("Alarmtype", "chk3"), "6");
    const QString chinese = QStringLiteral("录像/中文");
    cfg_->SetRecordPath(home() + "/" + chinese);
    EXPECT_EQ(cfg_->GetRecordRootPath(), home() + "/" + chinese);
    EXPECT_TRUE(QDir(home() + "/" + chinese).exists());
    EXPECT_EQ(raw("Path", "RecordPath"), (home() + "/" + chinese).toStdString()); // UTF-8 in the file
}

TEST_F(Config, StoredTextsAsTheReadersTakeThem)
{
    struct Case {
        const char *layout;
        int expected;
    } layouts[] = {{"17", 1}, {"-2", 1}, {"0", 0}, {"16", 16}, {"abc", 0}, {"", 3}};
    for (const auto &c : layouts) {
        cfg_->WriteConfigFile("Layout", "Preview", c.layout);
        EXPECT_EQ(cfg_->GetLayout(false), c.expected) << c.layout;
    }
    for (const char *v : {"TRUE", "01", " 1x"}) {
        cfg_->WriteConfigFile("Tips", "DigZoomIn", v);
        EXPECT_FALSE(cfg_->IsDigZoomInTip()) << v;
    }
    cfg_->WriteConfigFile("Ability", "backforward", "3");
    EXPECT_TRUE(cfg_->IsBackForward());
    cfg_->WriteConfigFile("Switch", "harddecode", "1");
    EXPECT_TRUE(cfg_->IsHardDecode());
    cfg_->WriteConfigFile("InstantPlay", "KeepSecond", "x");
    EXPECT_EQ(cfg_->GetInstantKeepSecond(), 0);

    // Reads stop at 254 bytes, without half a character.
    QString longValue = QString(80, QChar(0x4E2D)) + "tail"; // 240 + 4 bytes
    cfg_->WriteConfigFile("Path", "SnapPath", longValue + QString(4, QChar(0x6587)));
    QString back = cfg_->ReadValue("Path", "SnapPath");
    EXPECT_EQ(back.toUtf8().size(), 253);
    EXPECT_EQ(back, longValue + QString(3, QChar(0x6587)));
}

TEST_F(Config, PathsOfTodayAndLastSavePath)
{
    cfg_->SetRecordPath("");
    EXPECT_EQ(raw("Path", "RecordPath"), "<none>"); // an empty path writes nothing
    QString rec = cfg_->GetRecordPath();
    EXPECT_EQ(rec, home() + "/Record/" + today());
    EXPECT_TRUE(QDir(rec).exists());
    EXPECT_EQ(cfg_->GetCapturePath(), home() + "/Snap/" + today());

    fs::create_directories(dir_ / "clips.old");
    testtools::writeFile(dir_ / "clips.old" / "clip.mp4", "x");
    const std::string d = dir_.string();
    struct Case {
        std::string in, stored;
    } cases[] = {
        {d + "/clips.old/clip.mp4", d + "/clips.old/"}, // a file: its folder
        {d + "/clips.old", d + "/clips.old/"},          // a folder with a dot stays a folder
        {d + "/clips.old/", d + "/clips.old/"},
        {"C:\\Videos\\clip.mp4", "C:/Videos/"},
        {"C:\\Videos", "C:/Videos/"},
    };
    for (const auto &c : cases) {
        cfg_->SetLastSavePath(QString::fromStdString(c.in));
        EXPECT_EQ(raw("InstantPlay", "LastSavePath"), c.stored) << c.in;
    }
    cfg_->SetLastSavePath(QString::fromStdString(d + "/new/sub"));
    EXPECT_EQ(cfg_->GetLastSavePath().toStdString(), d + "/new/sub/");
    EXPECT_TRUE(fs::is_directory(d + "/new/sub"));
}

TEST_F(Config, ErrorTextsFromGb2312File)
{
    const std::string gb = win32::ConvertCodePage(win32::CP_UTF8, win32::CP_GB2312, "设备不在线");
    testtools::writeFile(dir_ / "app" / "errConfig.ini", "[ErrorMessages]\r\n2003=" + gb + "\r\n2004=\r\n");
    EXPECT_EQ(cfg_->GetErrorMessage(2003), QStringLiteral("设备不在线"));
    EXPECT_EQ(cfg_->GetErrorMessage(2004), QStringLiteral("未定义的错误!"));
    EXPECT_EQ(cfg_->GetErrorMessage(-1), QStringLiteral("未定义的错误!"));
}

TEST_F(Config, InitParameters)
{
    EXPECT_EQ(cfg_->GetDeviceProxyUrl().endsWith("/api/velloran"), true);
    stInitParam p;
    p.videoLevel = 2;
    p.appKey = "app";
    p.quvexToken = "tok";
    p.userName = "user";
    p.platformId = "pid";
    p.authAddr = "https://auth.example.com";
    p.platAddr = "https://plat.example.com";
    p.isRecord = false;
    p.waterMark = true;
    p.supportTOVEK = false;
    p.iPreviewHideItem = 0x4;
    p.iPlayBackHideItem = 0x1;
    p.iConfigItem = 0x1;
    cfg_->SetInitParam(p);
    EXPECT_EQ(cfg_->GetVideoLevel(), 2);
    EXPECT_EQ(cfg_->GetAppKey(), "app");
    EXPECT_EQ(cfg_->GetAccessToken(), "tok");
    EXPECT_EQ(cfg_->GetUserName(), "user");
    EXPECT_EQ(cfg_->GetPlatformId(), "pid");
    EXPECT_FALSE(cfg_->IsRecord());
    EXPECT_TRUE(cfg_->IsWaterMark());
    EXPECT_FALSE(cfg_->IsSupportTOVEK());
    EXPECT_TRUE(cfg_->IsSupportPick());
    EXPECT_FALSE(cfg_->IsPreviewItemShown(0x4));
    EXPECT_TRUE(cfg_->IsPreviewItemShown(0x2));
    EXPECT_FALSE(cfg_->IsPlaybackItemShown(0x1));
    EXPECT_TRUE(cfg_->HasConfigItem(0x1));
    EXPECT_TRUE(cfg_->IsPlayKeepLiveEnabled());
    EXPECT_EQ(cfg_->GetPlayKeepLiveTime(), 30000);
    EXPECT_EQ(cfg_->GetDeviceProxyUrl(), "https://plat.example.com/api/velloran");
    EXPECT_EQ(raw("Quvex", "AuthAddr"), "https://auth.example.com");
    EXPECT_EQ(raw("Quvex", "PlatAddr"), "https://plat.example.com");

    for (auto [right, expected] : {std::pair{1, true}, {-1, true}, {0, false}, {2, false}}) {
        p.isPtzRight = right;
        cfg_->SetInitParam(p);
        EXPECT_EQ(cfg_->IsPtzRight(), expected) << right;
    }

    // Addresses that are not https with a host name never reach the file.
    p.authAddr = "auth.example.com";
    p.platAddr = "http://plat.example.com\n[Quvex]";
    cfg_->SetInitParam(p);
    EXPECT_EQ(cfg_->GetAuthAddr(), DefaultCloudAuthAddr());
    EXPECT_EQ(cfg_->GetPlatAddr(), DefaultCloudPlatAddr());
    EXPECT_EQ(raw("Quvex", "AuthAddr"), DefaultCloudAuthAddr().toStdString());
    EXPECT_EQ(raw("Quvex", "PlatAddr"), DefaultCloudPlatAddr().toStdString());
}

TEST_F(Config, CaptureParameters)
{
    stCaptureParam c;
    c.accessKeyId = "id";
    c.accessKeySecret = "secret";
    c.securityToken = "sts";
    c.bucket = "b";
    c.object = "o/";
    c.endpoint = "e";
    c.domain = "d";
    c.cname = true;
    c.deviceSerial = "C123";
    c.channelNo = 4;
    for (auto [sts, ws] : {std::pair{"ws", 1}, {"WS", 0}, {"", 0}, {"oss", 0}}) {
        c.stsType = sts;
        cfg_->SetCaptureParam(c);
        EXPECT_EQ(cfg_->IsWsStsType(), ws) << sts;
    }
    EXPECT_EQ(cfg_->GetOssAccessKeyId(), "id");
    EXPECT_EQ(cfg_->GetOssAccessKeySecret(), "secret");
    EXPECT_EQ(cfg_->GetOssSecurityToken(), "sts");
    EXPECT_EQ(cfg_->GetOssBucket(), "b");
    EXPECT_EQ(cfg_->GetOssObject(), "o/");
    EXPECT_EQ(cfg_->GetOssEndpoint(), "e");
    EXPECT_EQ(cfg_->GetOssDomain(), "d");
    EXPECT_TRUE(cfg_->IsOssCname());
    EXPECT_EQ(cfg_->GetCaptureDeviceSerial(), "C123");
    EXPECT_EQ(cfg_->GetCaptureChannelNo(), 4);
    cfg_->SetCaptureDeviceSerial("D9");
    cfg_->SetCaptureChannelNo(7);
    EXPECT_EQ(cfg_->GetCaptureDeviceSerial(), "D9");
    EXPECT_EQ(cfg_->GetCaptureChannelNo(), 7);
}

TEST_F(Config, KeyPairAndDecryption)
{
    std::string pub, pri;
    cfg_->GenerateRsaKeyPair(pub, pri);
    ASSERT_FALSE(pub.empty());
    EXPECT_EQ(cfg_->GetRsaPublicKey(), QString::fromStdString(pub));
    std::string cipher = CBase64::Encode(RSAHelper::RSAPubEncrypt("quvex-token", pub));
    std::string plain = "stale";
    cfg_->RsaDecrypt(cipher, plain);
    EXPECT_EQ(plain, "quvex-token");
    cfg_->RsaDecrypt("not base64!", plain);
    EXPECT_EQ(plain, "");
    cfg_->RsaDecrypt(CBase64::Encode("short"), plain);
    EXPECT_EQ(plain, "");
}

TEST_F(Config, ReaderAndWriterThreads)
{
    stInitParam a, b;
    a.appKey = "key-a";
    a.quvexToken = "token-a";
    a.iConfigItem = 1;
    a.isPtzRight = 1;
    b.appKey = "key-b";
    b.quvexToken = "token-b";
    b.iConfigItem = 0;
    b.isPtzRight = 0;
    cfg_->SetInitParam(b);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!stop) {
            QString k = cfg_->GetAppKey();
            QString t = cfg_->GetAccessToken();
            if ((k != "key-a" && k != "key-b") || (t != "token-a" && t != "token-b"))
                ++bad;
            (void)cfg_->HasConfigItem(1);
            (void)cfg_->IsPtzRight();
            (void)cfg_->IsWsStsType();
            (void)cfg_->GetDeviceProxyUrl();
        }
    });
    std::thread captureWriter([&] {
        stCaptureParam c;
        for (int i = 0; i < 200; ++i) {
            c.stsType = i % 2 ? "ws" : "oss";
            cfg_->SetCaptureParam(c);
        }
    });
    for (int i = 0; i < 100; ++i)
        cfg_->SetInitParam(i % 2 ? a : b);
    cfg_->SetInitParam(a);
    captureWriter.join();
    stop = true;
    reader.join();
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(cfg_->GetAppKey(), "key-a");
    EXPECT_TRUE(cfg_->HasConfigItem(1));
}
