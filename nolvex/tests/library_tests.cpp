// The download program's use of both libraries, through the shared objects:
// two queued writers (a plain copy and a watermarked MP4), then the player
// on the copy for its end time and a thumbnail.
#include "ferrow/CFerrow.h"
#include "nolvex/CNolvex.h"
#include "halvane/testing/CloudStreamCapture.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

struct FileSink {
    std::ofstream out;
    static void OnConvert(unsigned int, unsigned int, unsigned char *data, unsigned int length, void *user)
    {
        static_cast<FileSink *>(user)->out.write(reinterpret_cast<const char *>(data), length);
    }
    static void OnTransform(unsigned short, unsigned short, unsigned char *data, unsigned int length, void *user)
    {
        auto *s = static_cast<FileSink *>(user);
        s->out.write(reinterpret_cast<const char *>(data), length);
        s->out.flush();
    }
};

} // namespace

TEST(AdapterLibraries, DownloadWritesCopyAndMp4ThenThumbnail)
{
    const auto s = halvane::testing::CaptureRecording("HLVN00000001", 2, 10);
    ASSERT_EQ(150u, s.blocks.size());
    QTemporaryDir dir;
    const std::string copyPath = dir.path().toStdString() + "/copy.dat";
    const std::string mp4Path = dir.path().toStdString() + "/out.mp4";
    {
        FileSink copySink, targetSink;
        copySink.out.open(copyPath, std::ios::binary);
        targetSink.out.open(mp4Path, std::ios::binary);
        CFerrow copy, target;
        copy.SetProcType(CFerrow::EN_PROC_QUEUED);
        target.SetProcType(CFerrow::EN_PROC_QUEUED);
        copy.SetDataCallBack(&FileSink::OnTransform, &copySink);
        target.SetDataCallBack(&FileSink::OnTransform, &targetSink);
        target.SetDataCallBack(&FileSink::OnConvert, &targetSink);

        ST_FERROW_PARS pars;
        std::memcpy(pars.szHeader, s.header.data(), 40);
        pars.nHeaderLen = 40;
        pars.strWatermarkText = "user01";
        pars.nWidth = 320;
        pars.nHeight = 180;
        pars.nTargetType = 2;
        EXPECT_EQ(0, copy.Start(pars));
        pars.nTargetType = 5;
        pars.bWatermark = true;
        EXPECT_EQ(0, target.Start(pars));
        for (const std::string &b : s.blocks) {
            EXPECT_EQ(0, copy.InputData(2, b.data(), unsigned(b.size())));
            EXPECT_EQ(0, target.InputData(2, b.data(), unsigned(b.size())));
        }
        EXPECT_EQ(0, copy.Stop());
        EXPECT_EQ(0, target.Stop());
    }

    QWidget hidden;
    hidden.resize(300, 200);
    CNolvex player;
    ASSERT_TRUE(player.StartPlay(copyPath, HWND(hidden.winId()), ""));
    EXPECT_GE(player.GetEndTime() - player.GetBegTime(), 9);
    const std::string thumb = dir.path().toStdString() + "/thumb.jpg";
    bool shot = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(shot = player.Snapshot(thumb, CNolvex::JPEG)) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(shot);
    EXPECT_EQ(QSize(320, 180), QImage(QString::fromStdString(thumb)).size());
    player.StopPlay();

    ASSERT_TRUE(player.StartPlay(mp4Path, 0, ""));
    EXPECT_EQ(10u, player.GetRecordTime());
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
