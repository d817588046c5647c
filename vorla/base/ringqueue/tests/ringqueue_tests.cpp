#include "CRingQueue.h"

#include <QString>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

TEST(RingQueue, RefusesWithoutBuffer)
{
    CRingQueue<QString> q;
    QString s;
    EXPECT_FALSE(q.Push("a"));
    EXPECT_TRUE(q.CheckInvariants());
    EXPECT_FALSE(q.Pop(s));
    EXPECT_TRUE(q.CheckInvariants());
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_FALSE(q.Init(0));
    EXPECT_TRUE(q.CheckInvariants());
    EXPECT_FALSE(q.Push("a"));
    EXPECT_TRUE(q.CheckInvariants());
}

// A popped element belongs to the consumer alone: the queue keeps no copy in
// its slot (a sender's queue of thousands of slots would otherwise hold that
// many old event texts for good).
TEST(RingQueue, PopLetsGoOfTheElement)
{
    CRingQueue<std::shared_ptr<int>> q;
    ASSERT_TRUE(q.Init(4));
    std::weak_ptr<int> watched;
    {
        auto element = std::make_shared<int>(7);
        watched = element;
        ASSERT_TRUE(q.Push(element));
    }
    std::shared_ptr<int> popped;
    ASSERT_TRUE(q.Pop(popped));
    ASSERT_TRUE(popped);
    EXPECT_EQ(*popped, 7);
    EXPECT_EQ(watched.use_count(), 1);
    popped.reset();
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(q.CheckInvariants());
}

TEST(RingQueue, FullAtCapacityAndDataEventFollowsContent)
{
    CRingQueue<QString> q;
    ASSERT_TRUE(q.Init(100));
    EXPECT_TRUE(q.CheckInvariants());
    EXPECT_FALSE(q.GetDataEvent()->IsSet());
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(q.Push(QString::number(i))) << i;
        EXPECT_TRUE(q.CheckInvariants());
    }
    EXPECT_TRUE(q.IsFull());
    EXPECT_FALSE(q.Push("overflow"));
    EXPECT_TRUE(q.CheckInvariants());
    EXPECT_TRUE(q.GetDataEvent()->IsSet());

    QString s;
    ASSERT_TRUE(q.Pop(s));
    EXPECT_TRUE(q.CheckInvariants());
    EXPECT_EQ(s, "0");
    EXPECT_FALSE(q.IsFull());
    EXPECT_TRUE(q.Push("100"));
    EXPECT_TRUE(q.CheckInvariants());
    for (int i = 1; i <= 100; ++i) {
        ASSERT_TRUE(q.Pop(s));
        EXPECT_TRUE(q.CheckInvariants());
        EXPECT_EQ(s, QString::number(i));
    }
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_FALSE(q.GetDataEvent()->IsSet()); // the last pop resets it
    EXPECT_FALSE(q.Pop(s));
    EXPECT_TRUE(q.CheckInvariants());
    EXPECT_TRUE(q.Push("again"));
    EXPECT_TRUE(q.CheckInvariants());
    EXPECT_TRUE(q.GetDataEvent()->IsSet());
}

TEST(RingQueue, ClearDropsBufferUntilInit)
{
    CRingQueue<QString> q;
    ASSERT_TRUE(q.Init(4));
    EXPECT_TRUE(q.CheckInvariants());
    q.Push("a");
    EXPECT_TRUE(q.CheckInvariants());
    q.Push("b");
    EXPECT_TRUE(q.CheckInvariants());
    q.Clear();
    EXPECT_TRUE(q.CheckInvariants());
    QString s;
    EXPECT_FALSE(q.Pop(s));
    EXPECT_TRUE(q.CheckInvariants());
    EXPECT_FALSE(q.Push("c"));
    EXPECT_TRUE(q.CheckInvariants());
    EXPECT_TRUE(q.IsEmpty());
    ASSERT_TRUE(q.Init(2));
    EXPECT_TRUE(q.CheckInvariants());
    EXPECT_TRUE(q.Push("d"));
    EXPECT_TRUE(q.CheckInvariants());
    ASSERT_TRUE(q.Pop(s));
    EXPECT_TRUE(q.CheckInvariants());
    EXPECT_EQ(s, "d");
}

TEST(RingQueue, StopEventWakesWaitingConsumer)
{
    CRingQueue<QString> q;
    ASSERT_TRUE(q.Init(8));
    q.ResetStopEvent();
    EXPECT_EQ(CSyncEvent::WaitAny({q.GetStopEvent(), q.GetDataEvent()}, 10), -1);
    std::thread t([&] { q.GetStopEvent()->Set(); });
    EXPECT_EQ(CSyncEvent::WaitAny({q.GetStopEvent(), q.GetDataEvent()}, 5000), 0);
    t.join();
    q.ResetStopEvent();
    q.Push("x");
    EXPECT_TRUE(q.CheckInvariants());
    EXPECT_EQ(CSyncEvent::WaitAny({q.GetStopEvent(), q.GetDataEvent()}, 0), 1);
}

TEST(RingQueue, ProducerAndConsumerThreadsKeepOrder)
{
    CRingQueue<int> q;
    ASSERT_TRUE(q.Init(16));
    const int total = 20000;
    std::vector<int> got;
    std::thread consumer([&] {
        while (static_cast<int>(got.size()) < total) {
            if (CSyncEvent::WaitAny({q.GetStopEvent(), q.GetDataEvent()}, 500) == 1) {
                int v;
                while (q.Pop(v))
                    got.push_back(v);
            }
        }
    });
    for (int i = 0; i < total;) {
        if (q.Push(i))
            ++i;
        else
            std::this_thread::yield();
    }
    consumer.join();
    EXPECT_TRUE(q.CheckInvariants());
    ASSERT_EQ(static_cast<int>(got.size()), total);
    for (int i = 0; i < total; ++i)
        ASSERT_EQ(got[i], i);
}

// A consumer that takes an element the moment it is stored must not leave
// the data event set on the empty queue behind it: the sender of the page's
// events waits on that event and would spin until the next element.
TEST(RingQueue, AnElementTakenAsItIsStoredLeavesNoDataEventBehind)
{
    CRingQueue<int> q;
    ASSERT_TRUE(q.Init(4));
    const int rounds = 5000;
    int leftSet = 0;
    int lost = 0;
    // Looks at the event as a waiting sender does; holding the event's own
    // lock often, it widens any gap between storing and signalling.
    std::atomic<bool> watching{true};
    std::thread watcher([&] {
        while (watching.load())
            q.GetDataEvent()->IsSet();
    });
    for (int round = 0; round < rounds; ++round) {
        std::atomic<bool> refused{false};
        std::thread consumer([&] {
            int v;
            while (!q.Pop(v) && !refused.load()) {}
        });
        if (!q.Push(round)) {
            ++lost;
            refused.store(true);
        }
        consumer.join();
        if (!q.CheckInvariants())
            ++leftSet;
        q.GetDataEvent()->Reset(); // each round starts from a sound queue
    }
    watching.store(false);
    watcher.join();
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(leftSet, 0) << "rounds that left the data event set on an empty queue, of " << rounds;
}

// Whatever set it, the data event of an empty queue is cleared by the next
// look at the queue, so one stray wake-up costs one turn, not a spin.
TEST(RingQueue, ALookAtAnEmptyQueueClearsAStrayDataEvent)
{
    CRingQueue<int> q;
    ASSERT_TRUE(q.Init(4));
    q.GetDataEvent()->Set();
    int v;
    EXPECT_FALSE(q.Pop(v));
    EXPECT_FALSE(q.GetDataEvent()->IsSet());
    EXPECT_TRUE(q.CheckInvariants());
}
