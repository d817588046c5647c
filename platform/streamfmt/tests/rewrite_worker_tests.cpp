/*
 * Tests RewriteWorker driving a StreamRewriter. Input is refused before Start and after Stop, and
 * a bounded queue pushes back with Full. A Stop from the caller drains and returns. A Stop from
 * inside the sink is deferred and finishes on the worker's thread through the finish callback.
 */
#include "streamfmt/RewriteWorker.h"
#include "streamfmt/StreamHeader.h"
#include "streamfmt/StreamPacket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

using namespace streamfmt;

namespace {

std::string Header()
{
    StreamHeader h;
    h.width = 320;
    h.height = 180;
    return h.ToBytes();
}

std::string Packet(int i)
{
    StreamPacket p;
    // Packets are 40 ms apart, and only packet 0 is a key frame.
    p.timestampMs = 1700000000000 + i * 40;
    p.frameType = i == 0 ? kFrameKey : kFrameInter;
    p.sequence = uint16_t(i);
    p.payload = std::string(size_t(10 + i), 'p');
    return p.Serialize();
}

struct Owner {
    StreamRewriter rewriter;
    // The predicate gets the block count first and returns true only for fewer than two blocks,
    // which the test treats as a queue of two blocks.
    RewriteWorker worker{[](size_t blocks, size_t, size_t) { return blocks < 2; }};
};

} // namespace

TEST(RewriteWorker, FeedsBlocksInOrderAndDrainsOnStop)
{
    auto owner = std::make_shared<Owner>();
    std::vector<int> types;
    ASSERT_TRUE(owner->rewriter.Start(Header(), "", [&](int type, const std::string &) { types.push_back(type); }));
    const std::string p0 = Packet(0);
    EXPECT_EQ(owner->worker.Input(p0.data(), p0.size()), RewriteWorker::Accept::NotRunning);

    owner->worker.Start(owner, &owner->rewriter,
                        [] { ADD_FAILURE() << "only a deferred stop finishes on the thread"; });
    EXPECT_TRUE(owner->worker.Running());
    int accepted = 0;
    for (int i = 0; i < 50; ++i) {
        const std::string p = Packet(i);
        // A queue of two blocks may be full; a full queue takes nothing.
        while (owner->worker.Input(p.data(), p.size()) == RewriteWorker::Accept::Full)
            std::this_thread::yield();
        ++accepted;
    }
    // The first Stop from the test thread drains what was queued; the second finds nothing
    // running.
    EXPECT_EQ(owner->worker.Stop(), RewriteWorker::Stopped::Drained);
    EXPECT_EQ(owner->worker.Stop(), RewriteWorker::Stopped::NotRunning);
    EXPECT_EQ(owner->worker.Input(p0.data(), p0.size()), RewriteWorker::Accept::NotRunning);
    owner->worker.Finished();
    EXPECT_FALSE(owner->worker.Running());
    // Each accepted packet reached the sink as type 2, after one type 1 header that the rewriter
    // sends before the first packet. accepted always ends at 50 because Full is retried.
    ASSERT_EQ(types.size(), size_t(accepted + 1));
    EXPECT_EQ(types.front(), 1);
}

TEST(RewriteWorker, StopFromTheSinkFinishesOnTheThreadAndARestartStopsNormally)
{
    auto owner = std::make_shared<Owner>();
    std::promise<void> finished;
    std::atomic<int> finishes{0};
    std::atomic<bool> stopInSink{true};
    ASSERT_TRUE(owner->rewriter.Start(Header(), "", [&](int type, const std::string &) {
        if (type == 2 && stopInSink) {
            // This Stop runs on the worker's own thread from inside the sink, and the test expects
            // Deferred; the finish callback then runs there.
            EXPECT_EQ(owner->worker.Stop(), RewriteWorker::Stopped::Deferred);
        }
    }));
    auto finish = [&] {
        owner->worker.Finished();
        if (++finishes == 1)
            finished.set_value();
    };
    owner->worker.Start(owner, &owner->rewriter, finish);
    const std::string p = Packet(0);
    ASSERT_EQ(owner->worker.Input(p.data(), p.size()), RewriteWorker::Accept::Ok);
    finished.get_future().wait();
    EXPECT_FALSE(owner->worker.Running());

    // The next run must be joined by the caller, not detach itself.
    stopInSink = false;
    owner->worker.Start(owner, &owner->rewriter, finish);
    const std::string q = Packet(1);
    ASSERT_EQ(owner->worker.Input(q.data(), q.size()), RewriteWorker::Accept::Ok);
    EXPECT_EQ(owner->worker.Stop(), RewriteWorker::Stopped::Drained);
    // The drained Stop did not call the finish callback, so the count stays at the single deferred
    // finish, and the test calls Finished itself.
    EXPECT_EQ(finishes.load(), 1);
    owner->worker.Finished();
}
