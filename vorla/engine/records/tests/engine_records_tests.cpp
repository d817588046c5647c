/*
 * Checks with GoogleTest that the engine's records start with the defaults the engine relies on,
 * that a play result copies its nested vectors and records in full, that Reset of a device detail
 * keeps its retry counter and fourth text, and that the records travel intact through QVariant. No
 * test uses the player, a port or a second thread; each builds plain records on the stack and
 * compares fields.
 */
#include "EngineRecords.h"

#include <QVariant>
#include <gtest/gtest.h>

TEST(EngineRecords, FreshCameraHasNoChannelAndNoWindow)
{
    stCameraInfo cam;
    EXPECT_EQ(cam.iChannelNo, -1);
    EXPECT_EQ(cam.iDeviceType, -1);
    EXPECT_EQ(cam.iRecordType, 1);
    EXPECT_EQ(cam.hPlayWnd, HWND(0));
    EXPECT_EQ(cam.tLimitedStart, -1);
    EXPECT_EQ(cam.tLimitedEnd, -1);
    EXPECT_EQ(cam.tStartTime, 0);
    EXPECT_FALSE(cam.bIsEncrypt);
}

TEST(EngineRecords, PlayResultCopiesNestedRecordsInFull)
{
    stPlayResultParam src(PLAYRESULT_SEARCH_FINISHED, 3, 7);
    stRecordFrame seg;
    seg.tStartTime = 100;
    seg.tEndTime = 200;
    seg.strInfo = "a";
    src.vecRecordFrame.push_back(seg);
    src.stDevDetail.strDevSerial = "SER";
    // The braces fill stVideoQualityInfo in member order: level 2, stream type 1, name "HD".
    src.stDevDetail.videoQualityInfos.push_back({2, 1, "HD"});
    src.stInstantInfo.iTotalFrame = 9;
    src.stFileInfo.strFile = "f.jpg";

    // Changing the source after the copy shows the copy owns its own vector and segment data: if
    // the storage were shared, the checks below would see an end time of 999 and an empty quality
    // list.
    stPlayResultParam copy = src;
    src.vecRecordFrame[0].tEndTime = 999;
    src.stDevDetail.videoQualityInfos.clear();

    EXPECT_EQ(copy.enMsgType, PLAYRESULT_SEARCH_FINISHED);
    EXPECT_EQ(copy.iWndIndex, 3);
    EXPECT_EQ(copy.iErrorCode, 7);
    ASSERT_EQ(copy.vecRecordFrame.size(), 1u);
    EXPECT_EQ(copy.vecRecordFrame[0].tEndTime, 200);
    ASSERT_EQ(copy.stDevDetail.videoQualityInfos.size(), 1u);
    EXPECT_EQ(copy.stDevDetail.videoQualityInfos[0].strVideoQualityName, "HD");
    EXPECT_EQ(copy.stInstantInfo.iTotalFrame, 9);
    EXPECT_EQ(copy.stFileInfo.strFile, "f.jpg");
}

TEST(EngineRecords, DevDetailResetKeepsRetryCounter)
{
    stDevDetailInfo d;
    EXPECT_EQ(d.iWndIndex, -1);
    EXPECT_EQ(d.iVideoLevel, -1);
    d.iRetryCount = 2;
    d.strExtra4 = "model";
    d.strExtra1 = "x";
    d.bSupportPtz = d.bFlash = true;
    // iKind 3 is set so the check after Reset shows the kind returns to 0 like the other cleared
    // fields.
    d.iKind = 3;
    d.videoQualityInfos.push_back({});
    d.Reset();
    EXPECT_EQ(d.iRetryCount, 2);
    EXPECT_EQ(d.strExtra4, "model");
    EXPECT_TRUE(d.strExtra1.isEmpty());
    EXPECT_FALSE(d.bSupportPtz);
    EXPECT_FALSE(d.bFlash);
    EXPECT_EQ(d.iKind, 0);
    EXPECT_TRUE(d.videoQualityInfos.empty());
}

TEST(EngineRecords, DefaultsOfSmallRecords)
{
    stCmd cmd;
    EXPECT_EQ(cmd.iKind, 0);
    EXPECT_EQ(cmd.iSoundOn, 1);
    EXPECT_EQ(cmd.iVolume, 50);
    EXPECT_EQ(cmd.iValue, -1);
    EXPECT_EQ(cmd.iWndIndex, -1);
    stPointFrame pf;
    EXPECT_TRUE(pf.bDirect);
    stRecordFrame rf;
    EXPECT_EQ(rf.iFileSource, 1);
    EXPECT_EQ(rf.tStartTime, -1);
    // The explicit constructor sets only the type; every other member, such as iDirection, keeps
    // its default.
    stInstantRequst req(7);
    EXPECT_EQ(req.iType, 7);
    EXPECT_EQ(req.iDirection, -1);
    stPlayOperCmd op;
    EXPECT_TRUE(op.bClearData);
    EXPECT_EQ(op.enCaptureType, CAPTURE_WEB_UPLOAD);
    stVideoInfoCollection vic;
    EXPECT_EQ(vic.stStream.iVideoLevel, -1);
}

TEST(EngineRecords, RecordsTravelInVariants)
{
    stCameraInfo cam;
    cam.strChannelId = "ch";
    QVariant v = QVariant::fromValue(cam);
    EXPECT_EQ(v.value<stCameraInfo>().strChannelId, "ch");
    // Two default segments; only the count is compared after the round trip through QVariant.
    RecordFrameVector list(2);
    EXPECT_EQ(QVariant::fromValue(list).value<RecordFrameVector>().size(), 2u);
}
