/*
 * Tests the portable runtime against the system itself: semaphore counts and timeouts measured on
 * the steady clock, file flags checked by reading the bytes back, the executable path compared
 * with realpath, and the mutex driven from several threads. Each test cleans up what it creates,
 * and argument checks expect the -1 or VARNU_ERROR results.
 */
#include "varnu/Varnu.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>
#include "suite/testing/TempName.h"

namespace {

using Clock = std::chrono::steady_clock;

long ElapsedMs(Clock::time_point since)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

std::string TempDir()
{
    // mkdtemp fills the template in place; an empty result means failure, which callers assert on.
    std::string tmpl = suite::TempName("varnu_tests");
    const char *dir = mkdtemp(tmpl.data());
    return dir ? dir : "";
}

std::string ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

TEST(VarnuSem, TimedWaitRunsOutWhenNothingIsPosted)
{
    VARNU_SEM sem = nullptr;
    ASSERT_EQ(VARNU_SemCreate(&sem, 0), VARNU_OK);
    auto start = Clock::now();
    EXPECT_EQ(VARNU_SemTimedWait(sem, 40), VARNU_TIMEOUT);
    // 39 rather than 40 because duration_cast truncates, so a 39.9 ms wait reads as 39.
    EXPECT_GE(ElapsedMs(start), 39);
    // With the count at zero, a zero wait times out at once instead of blocking.
    EXPECT_EQ(VARNU_SemTimedWait(sem, 0), VARNU_TIMEOUT);
    EXPECT_EQ(VARNU_SemDestroy(sem), VARNU_OK);
}

TEST(VarnuSem, CountsPostsAndWakesAWaiter)
{
    VARNU_SEM sem = nullptr;
    ASSERT_EQ(VARNU_SemCreate(&sem, 2), VARNU_OK);
    // The initial count of 2 is used up by these two waits, so the third times out.
    EXPECT_EQ(VARNU_SemTimedWait(sem, 0), VARNU_OK);
    EXPECT_EQ(VARNU_SemWait(sem), VARNU_OK);
    EXPECT_EQ(VARNU_SemTimedWait(sem, 0), VARNU_TIMEOUT);

    std::thread poster([sem] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        VARNU_SemPost(sem);
    });
    auto start = Clock::now();
    // A limit of 4000 under the 5000 ms timeout shows the post woke the wait rather than the
    // clock.
    EXPECT_EQ(VARNU_SemTimedWait(sem, 5000), VARNU_OK);
    EXPECT_LT(ElapsedMs(start), 4000);
    // Joined before destroying, so the post never reaches a freed semaphore.
    poster.join();
    EXPECT_EQ(VARNU_SemDestroy(sem), VARNU_OK);
}

TEST(VarnuSem, RejectsBadArguments)
{
    EXPECT_EQ(VARNU_SemCreate(nullptr, 0), VARNU_ERROR);
    EXPECT_EQ(VARNU_SemPost(nullptr), VARNU_ERROR);
    EXPECT_EQ(VARNU_SemTimedWait(nullptr, 1), VARNU_ERROR);
    EXPECT_EQ(VARNU_SemDestroy(nullptr), VARNU_ERROR);
}

TEST(VarnuFile, WriteFlagsTruncateAndHoldExactlyTheBytesWritten)
{
    const std::string dir = TempDir();
    ASSERT_FALSE(dir.empty());
    const std::string path = dir + "/pic.jpg";
    {
        // The old 1000 bytes prove truncation: afterwards the file must hold only the 12 new
        // bytes.
        std::ofstream old(path, std::ios::binary);
        old << std::string(1000, 'x');
    }
    // 22 and 8192 are what the snapshot writer passes.
    VARNU_FILE f = VARNU_OpenFile(path.c_str(), 22, 8192);
    ASSERT_NE(f, VARNU_INVALID_FILE);
    // The length is given because the bytes include a NUL, which would otherwise end the string.
    const std::string data("\xff\xd8\x00picture\xff\xd9", 12);
    EXPECT_EQ(VARNU_WriteFile(f, data.data(), data.size()), static_cast<long>(data.size()));
    EXPECT_EQ(VARNU_CloseFile(f), 0);
    EXPECT_EQ(ReadAll(path), data);

    // Without the create flag the permission word is not used.
    f = VARNU_OpenFile(path.c_str(), VARNU_FILE_READ, 0);
    ASSERT_NE(f, VARNU_INVALID_FILE);
    char buf[64];
    // A single read of up to 64 bytes returns the whole 12-byte file.
    EXPECT_EQ(VARNU_ReadFile(f, buf, sizeof buf), static_cast<long>(data.size()));
    EXPECT_EQ(VARNU_WriteFile(f, "x", 1), -1) << "a read-only handle refuses writes";
    EXPECT_EQ(VARNU_CloseFile(f), 0);

    EXPECT_EQ(VARNU_DeleteFile(path.c_str()), 0);
    EXPECT_EQ(access(path.c_str(), F_OK), -1);
    // Deleting an already removed file fails.
    EXPECT_EQ(VARNU_DeleteFile(path.c_str()), -1);
    rmdir(dir.c_str());
}

TEST(VarnuFile, FailuresReturnMinusOne)
{
    // The parent folder is missing, so even create fails.
    EXPECT_EQ(VARNU_OpenFile("/nonexistent-dir/x/y.jpg", 22, 8192), -1);
    EXPECT_EQ(VARNU_OpenFile("", 22, 8192), -1);
    EXPECT_EQ(VARNU_OpenFile(nullptr, 22, 8192), -1);
    EXPECT_EQ(VARNU_OpenFile("/nonexistent-file-varnu", VARNU_FILE_READ, 0), -1);
    EXPECT_EQ(VARNU_WriteFile(-1, "x", 1), -1);
    // The negative handle is rejected before the buffer check.
    EXPECT_EQ(VARNU_ReadFile(-1, nullptr, 0), -1);
    EXPECT_EQ(VARNU_CloseFile(-1), -1);
    EXPECT_EQ(VARNU_DeleteFile(nullptr), -1);
}

TEST(VarnuPath, ExecutablePathNamesThisProgram)
{
    char buf[PATH_MAX];
    int n = VARNU_GetExecutablePath(buf, sizeof buf);
    ASSERT_GT(n, 0);
    std::string path(buf, n);
    // readlink of /proc/self/exe already gives the resolved path, so it must equal realpath's
    // answer.
    char *real = realpath("/proc/self/exe", nullptr);
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(path, real);
    free(real);
    EXPECT_NE(path.find("varnu_tests"), std::string::npos);
    // The folder plus the name rebuilds the path only when the binary is called exactly
    // varnu_tests.
    EXPECT_EQ(VARNU_GetExecutableDir() + "/varnu_tests", path);

    // Four bytes cannot hold the path and its NUL, so the call returns -1.
    char tiny[4];
    EXPECT_EQ(VARNU_GetExecutablePath(tiny, sizeof tiny), -1);
    EXPECT_EQ(VARNU_GetExecutablePath(nullptr, 10), -1);
}

TEST(VarnuMutex, GuardsAcrossThreadsAndReenters)
{
    VARNU_Mutex mutex;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // 4 threads times 10000 increments reach 40000 only when every increment is serialised;
        // the inner guard re-enters the lock already held.
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                VARNU_Guard outer(mutex);
                VARNU_Guard inner(mutex); // same thread may re-enter
                ++counter;
            }
        });
    }
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(counter, 40000);

    mutex.Lock();
    // Starting at true means a false proves TryLock ran and failed, since recursion holds only
    // within the owning thread.
    std::atomic<bool> taken{true};
    std::thread other([&] { taken = mutex.TryLock(); });
    other.join();
    EXPECT_FALSE(taken);
    mutex.Unlock();
    // Once released, the lock is free again for this thread.
    EXPECT_TRUE(mutex.TryLock());
    mutex.Unlock();
}
