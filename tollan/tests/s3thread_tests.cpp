// The upload worker's lists, with a stand-in uploader (no network).
#include "S3Thread.h"

#include "suite/testing/SpinUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

tagHandle Named(int i)
{
    tagHandle t;
    t.strObjectKey = std::to_string(i);
    return t;
}

} // namespace

TEST(S3Thread, ListsKeepAtMost31AndDropTheOldest)
{
    std::atomic<int> uploads{0};
    S3Thread worker([&](tagHandle &t) {
        ++uploads;
        t.strPresignedUrl = "url-" + t.strObjectKey;
        return true;
    });
    for (int i = 0; i < 32; ++i) // queued before the worker runs
        worker.Push(Named(i));
    worker.Begin();

    ASSERT_TRUE(suite::SpinUntil([&] { return uploads >= 31; }));
    worker.Finish(); // ended before counting: no upload can follow
    EXPECT_EQ(uploads, 31) << "the 32nd task pushed out the oldest";

    std::vector<std::string> keys;
    tagHandle t;
    while (worker.PopFinished(t)) {
        EXPECT_EQ(t.strPresignedUrl, "url-" + t.strObjectKey);
        keys.push_back(t.strObjectKey);
    }
    ASSERT_EQ(keys.size(), 31u);
    EXPECT_EQ(keys.front(), "1");
    EXPECT_EQ(keys.back(), "31");
}

TEST(S3Thread, FinishDropsPendingTasksAndReturns)
{
    std::atomic<bool> release{false};
    std::atomic<int> started{0};
    S3Thread worker([&](tagHandle &) {
        ++started;
        suite::SpinUntil([&] { return release.load(); });
        return false;
    });
    worker.Begin();
    for (int i = 0; i < 5; ++i)
        worker.Push(Named(i));
    ASSERT_TRUE(suite::SpinUntil([&] { return started > 0; }));
    ASSERT_EQ(worker.PendingCount(), 4);
    // The running upload ends only once Finish has dropped the waiting ones.
    std::thread releaser([&] {
        suite::SpinUntil([&] { return worker.PendingCount() == 0; });
        release = true;
    });
    worker.Finish(); // waits for the running upload only
    releaser.join();
    EXPECT_EQ(started, 1);
    tagHandle t;
    ASSERT_TRUE(worker.PopFinished(t)) << "the running task still finishes";
    EXPECT_EQ(t.strObjectKey, "0");
    EXPECT_FALSE(worker.PopFinished(t));
}
