// The pending allowed-time requests: one answer per URL serves every
// request waiting under it, a window's new playback request replaces its
// older one, the time-out and an empty answer restrict nothing, a late
// answer changes nothing, and no request object outlives its request.
#include "CLimitedRequests.h"

#include <QObject>
#include <QPointer>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Two days of the same channel; requests are grouped by the whole URL string, so these two wait
// for separate answers.
const QString kDayA = "/device/replay/getReplayTimeList?date=1&channelId=A";
const QString kDayB = "/device/replay/getReplayTimeList?date=2&channelId=A";

stRecordFrame Allowed(time_t start, time_t end)
{
    stRecordFrame f;
    f.tStartTime = start;
    f.tEndTime = end;
    return f;
}

class LimitedRequestsTest : public ::testing::Test {
protected:
    // What one answered request carried: its window, its purpose and how many allowed segments
    // came with the answer.
    struct Delivery {
        int window;
        int purpose;
        size_t segments;
    };
    // Registers a request for the URL on the fake clock. first is set true only when nothing was
    // pending yet under that URL, and each added request records its delivery in m_delivered.
    CLimitedObj *Add(const QString &url, int purpose, int window, bool *first = nullptr)
    {
        CLimitedObj *request = m_map.Add(url, purpose, window, 100, first);
        QObject::connect(request, &CLimitedObj::SigWebRqFinished, [this, request](RecordFrameVector list) {
            m_delivered.push_back({request->m_iWndIndex, request->m_iPurpose, list.size()});
        });
        // Invariants are checked after every add, including adds made from inside a delivery slot.
        EXPECT_TRUE(m_map.CheckInvariants());
        return request;
    }

    uint64_t m_now = 5000;
    // The map reads time through this callback, so the tests move deadlines by changing m_now in
    // milliseconds.
    CLimitedRequests m_map{[this] { return m_now; }};
    std::vector<Delivery> m_delivered;
};

} // namespace

TEST_F(LimitedRequestsTest, OneAnswerServesEveryPurposeUnderItsUrl)
{
    bool first = false;
    Add(kDayA, CLimitedObj::kPurposePlayback, 0, &first);
    EXPECT_TRUE(first);
    Add(kDayA, CLimitedObj::kPurposeDownload, 0, &first);
    EXPECT_FALSE(first) << "the second request needs no second question";
    Add(kDayB, CLimitedObj::kPurposeDownload, 0, &first);
    EXPECT_TRUE(first);

    // Answer returns how many requests it served; both kDayA requests get the one list, in the
    // order they were added.
    EXPECT_EQ(2, m_map.Answer(kDayA, {Allowed(10, 20)}));
    ASSERT_EQ(2u, m_delivered.size());
    EXPECT_EQ(CLimitedObj::kPurposePlayback, m_delivered[0].purpose);
    EXPECT_EQ(CLimitedObj::kPurposeDownload, m_delivered[1].purpose);
    EXPECT_EQ(1u, m_delivered[1].segments);
    EXPECT_EQ(1, m_map.PendingCount()) << "the other day still waits";
    EXPECT_TRUE(m_map.IsPending(kDayB));
    EXPECT_TRUE(m_map.CheckInvariants());
}

TEST_F(LimitedRequestsTest, AWindowsNewPlaybackReplacesItsOlderOne)
{
    // Replacement is per window and purpose, across URLs. The kDayB playback of window 0 removes
    // this kDayA one, which leaves window 1's playback, window 0's download and the kDayB
    // playback: three in all.
    QPointer<CLimitedObj> older = Add(kDayA, CLimitedObj::kPurposePlayback, 0);
    Add(kDayA, CLimitedObj::kPurposePlayback, 1);
    Add(kDayA, CLimitedObj::kPurposeDownload, 0);
    Add(kDayB, CLimitedObj::kPurposePlayback, 0);
    EXPECT_TRUE(older.isNull()) << "the replaced request is gone";
    EXPECT_EQ(3, m_map.PendingCount());
    EXPECT_EQ(kDayB, m_map.Find(0, CLimitedObj::kPurposePlayback)->m_strUrl);

    // Two windows keep separate requests under one URL.
    EXPECT_EQ(2, m_map.Answer(kDayA, {}));
    ASSERT_EQ(2u, m_delivered.size());
    EXPECT_EQ(1, m_delivered[0].window);
    EXPECT_EQ(0, m_delivered[1].window);
}

TEST_F(LimitedRequestsTest, TimeOutEndsRequestsUnrestrictedAndALateAnswerChangesNothing)
{
    // With a 2000 ms bound the first request falls due at 7000 and the second at 8000. At 6000 the
    // next deadline is therefore 1000 ms away, and at 6999 nothing expires.
    m_map.SetTimeoutMs(2000);
    Add(kDayA, CLimitedObj::kPurposePlayback, 0);
    m_now += 1000;
    Add(kDayB, CLimitedObj::kPurposeDownload, 1);
    EXPECT_EQ(1000, m_map.MsToNextDeadline());
    m_now += 999;
    EXPECT_EQ(0, m_map.ExpireDue());
    m_now += 1;
    EXPECT_EQ(1, m_map.ExpireDue());
    ASSERT_EQ(1u, m_delivered.size());
    EXPECT_EQ(0u, m_delivered[0].segments) << "an empty list: no restriction";
    // The expired request has already left the map, so a late answer for kDayA serves none.
    EXPECT_EQ(0, m_map.Answer(kDayA, {Allowed(10, 20)})) << "late";
    EXPECT_EQ(1u, m_delivered.size());
    m_now += 1000;
    EXPECT_EQ(1, m_map.ExpireDue());
    // -1 means nothing is pending.
    EXPECT_EQ(-1, m_map.MsToNextDeadline());
    EXPECT_EQ(0, m_map.Answer("/not/asked", {}));
}

TEST_F(LimitedRequestsTest, TimeOutSettingIsBounded)
{
    // Values outside the range are clamped to its ends; a map built without arguments starts at
    // 10000 ms.
    m_map.SetTimeoutMs(1);
    EXPECT_EQ(CLimitedRequests::kMinTimeoutMs, m_map.TimeoutMs());
    m_map.SetTimeoutMs(1 << 30);
    EXPECT_EQ(CLimitedRequests::kMaxTimeoutMs, m_map.TimeoutMs());
    EXPECT_EQ(10000, CLimitedRequests().TimeoutMs());
}

TEST_F(LimitedRequestsTest, RequestObjectsAreGoneAfterTheirAnswerCancelOrTheMap)
{
    QPointer<CLimitedObj> answered = Add(kDayA, CLimitedObj::kPurposePlayback, 0);
    QPointer<CLimitedObj> cancelled = Add(kDayB, CLimitedObj::kPurposeDownload, 2);
    m_map.Answer(kDayA, {});
    EXPECT_TRUE(answered.isNull());
    // Cancelling a window removes its requests without emitting their finish signal.
    m_map.CancelWindow(2);
    EXPECT_TRUE(cancelled.isNull());
    EXPECT_EQ(1u, m_delivered.size()) << "a cancelled request says nothing";

    QPointer<CLimitedObj> left;
    {
        // Destroying the map deletes any request still pending in it.
        CLimitedRequests map;
        left = map.Add(kDayA, CLimitedObj::kPurposePlayback, 0, 1);
    }
    EXPECT_TRUE(left.isNull());
}

TEST_F(LimitedRequestsTest, ASlotMayUseTheMapWhileAnAnswerIsDelivered)
{
    // The slot connected here runs after the recording slot from Add, during the Answer for kDayA.
    CLimitedObj *request = Add(kDayA, CLimitedObj::kPurposePlayback, 0);
    Add(kDayA, CLimitedObj::kPurposePlayback, 1);
    int seenPending = -1;
    QObject::connect(request, &CLimitedObj::SigWebRqFinished, [this, &seenPending](RecordFrameVector) {
        seenPending = m_map.PendingCount();
        // A new request of the window while its answer is handled.
        Add(kDayB, CLimitedObj::kPurposePlayback, 0);
        m_map.CancelWindow(1);
    });
    EXPECT_EQ(2, m_map.Answer(kDayA, {}));
    // Served requests are taken out before any signal goes out. So the slot sees an empty map, its
    // new kDayB request stays pending, and cancelling window 1 cannot stop the second served
    // request from being delivered.
    EXPECT_EQ(0, seenPending) << "served requests leave the map first";
    EXPECT_EQ(1, m_map.PendingCount());
    EXPECT_EQ(2u, m_delivered.size()) << "a cancel during delivery does not stop what was served";
    EXPECT_TRUE(m_map.CheckInvariants());
}
