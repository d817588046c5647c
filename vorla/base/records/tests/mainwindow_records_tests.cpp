/*
 * Checks three things: the record structs' default values, that a copied POS-order page owns its
 * rows apart from its source, and that a CLimitedObj signal hands a segment vector unchanged to a
 * connected slot. A lambda connected without a context object gets a direct connection, so the
 * slot has run by the time emit returns.
 */
#include "MainWindowRecords.h"

#include <gtest/gtest.h>

TEST(MainWindowRecords, Defaults)
{
    stTimeOrdersParam q;
    EXPECT_EQ(q.pageNo, 1);
    EXPECT_EQ(q.pageSize, 3000);
    EXPECT_EQ(q.pageOperateType, 0);
    EXPECT_EQ(q.riskType, -1);

    stMonthRecordInfo m;
    EXPECT_EQ(m.year, 1970);
    EXPECT_EQ(m.month, 1);
    EXPECT_TRUE(m.days.empty());

    stPresetInfo p;
    EXPECT_EQ(p.presetIndex, -1);
    EXPECT_EQ(p.isPark, 0);

    stPosOrderPage page;
    EXPECT_TRUE(page.firstPage);
    EXPECT_FALSE(page.lastPage);

    stVideoParam vp;
    EXPECT_EQ(vp.brightness, 60);
    EXPECT_EQ(vp.contrast, 60);
    EXPECT_EQ(vp.saturation, 60);
    EXPECT_EQ(stTransResponseBase().code, -1);
    EXPECT_EQ(ST_VIDEO_LOG().index, -1);
    EXPECT_EQ(ST_VIDEO_LOG().channelNo, -1);
}

TEST(MainWindowRecords, CopiedPageOwnsItsRows)
{
    stPosOrderPage src;
    src.rows.push_back({"r1", "t1", "1000", "p1", 2});
    stPosOrderPage copy = src;
    // Changing and growing the copy must leave the source's single row as it was.
    copy.rows[0].rowKey = "changed";
    copy.rows.push_back({});
    ASSERT_EQ(src.rows.size(), 1u);
    EXPECT_EQ(src.rows[0].rowKey, "r1");
}

TEST(MainWindowRecords, LimitedObjCarriesSegments)
{
    qRegisterMetaType<RecordFrameVector>("RecordFrameVector");
    CLimitedObj obj;
    obj.m_iWndIndex = 4;
    RecordFrameVector got;
    QObject::connect(&obj, &CLimitedObj::SigWebRqFinished, [&](RecordFrameVector v) { got = v; });
    RecordFrameVector sent(3);
    sent[1].tStartTime = 42;
    // Element 1 is marked so the check proves contents, not just the size, came through.
    emit obj.SigWebRqFinished(sent);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].tStartTime, 42);
}
