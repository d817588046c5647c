/*
 * Tests CTesmarWapper against the simulated SDK. Each test starts from reset faults and the
 * built-in catalogue with the library initialised, and afterwards frees the wrapper's session
 * before finishing the library. Messages records the message types that OnMessage receives (its
 * user pointer is the fixture's rx), so a test can wait for a given type to arrive. The tests
 * cover four things: session calls refused when no session exists, the last-error text, a full
 * session lifecycle with a search, and an init that fails.
 */
#include "download/engine/CTesmarWapper.h"

#include "halvane/Catalogue.h"
#include "halvane/HalvaneFaults.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

const char *kSerial = "HLVN00000001";

// Shared between the SDK's callback and the test thread; types is guarded by mutex, and cv is
// notified after each push.
struct Messages {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<int> types;
    // Scans every type received so far, so a message that arrived before the call still counts;
    // returns false only after waiting ten seconds without a match.
    bool WaitFor(int type)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(10), [&] {
            for (int t : types)
                if (t == type)
                    return true;
            return false;
        });
    }
};

// Only the message type is kept; the other arguments are ignored.
void OnMessage(const char *, int type, int, const char *, void *user)
{
    auto *m = static_cast<Messages *>(user);
    std::lock_guard<std::mutex> lock(m->mutex);
    m->types.push_back(type);
    m->cv.notify_all();
}

// Local date one day (86400 s) back, followed by the given clock text. For example, clock
// "00:00:00" gives a 19-character string, well within buf.
std::string Yesterday(const char *clock)
{
    time_t t = time(nullptr) - 86400;
    struct tm tm;
    localtime_r(&t, &tm);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %s", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, clock);
    return buf;
}

class TesmarWrapperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        halvane::faults::Reset();
        halvane::Catalogue::UseBuiltIn();
        // Every test relies on this init succeeding; TearDown undoes it with Tesmar_FiniLib_SDK.
        ASSERT_EQ(CTesmarWapper::Tesmar_InitLib_SDK("auth", "plat", "appkey"), 0);
    }
    void TearDown() override
    {
        // The session is freed before the library is finished.
        wrapper.Tesmar_FreeSession_SDK();
        halvane::faults::Reset();
        CTesmarWapper::Tesmar_FiniLib_SDK();
    }
    CTesmarWapper wrapper;
    Messages rx;
};

} // namespace

TEST_F(TesmarWrapperTest, WithoutSessionEverySessionCallIsRefused)
{
    ASSERT_FALSE(wrapper.HasSession());
    int osd[6] = {};
    const std::vector<std::pair<const char *, std::function<int()>>> calls = {
        {"search", [&] { return wrapper.Tesmar_StartSearchExtend_SDK(kSerial, 1, "a", "b", 1); }},
        {"playback", [&] { return wrapper.Tesmar_StartPlayBackEx_SDK(0, kSerial, 1, "", "a", "b"); }},
        {"playback no check", [&] { return wrapper.Tesmar_StartPlayBackNoCheck_SDK(0, kSerial, "c", 1, "", nullptr); }},
        {"stop playback", [&] { return wrapper.Tesmar_StopPlayBackEx_SDK(); }},
        {"live", [&] { return wrapper.Tesmar_StartRealPlayEx_SDK(0, kSerial, 1, ""); }},
        {"live extend", [&] { return wrapper.Tesmar_StartRealPlayExtend_SDK(0, kSerial, 1, "", 1); }},
        {"live stream type", [&] { return wrapper.Tesmar_StartPlayWithStreamType_SDK(0, kSerial, 1, "", 1); }},
        {"stop live", [&] { return wrapper.Tesmar_StopRealPlayEx_SDK(); }},
        {"resume", [&] { return wrapper.Tesmar_PlayBackResume_SDK(); }},
        {"pause", [&] { return wrapper.Tesmar_PlayBackPause_SDK(); }},
        {"scale", [&] { return wrapper.Tesmar_SetPlayBackScale_SDK(2, 2026, 1, 2, 3, 4, 5); }},
        {"ptz", [&] { return wrapper.Tesmar_PTZCtrlEx_SDK(kSerial, 1, 0, 0, 4); }},
        {"open sound", [&] { return wrapper.Tesmar_OpenSound_SDK(); }},
        {"close sound", [&] { return wrapper.Tesmar_CloseSound_SDK(); }},
        {"set volume", [&] { return wrapper.Tesmar_SetVolume_SDK(5); }},
        {"talk", [&] { return wrapper.Tesmar_StartVoiceTalkEx_SDK(kSerial, 1); }},
        {"stop talk", [&] { return wrapper.Tesmar_StopVoiceTalk_SDK(); }},
        {"capture", [&] { return wrapper.Tesmar_CapturePicture_SDK("/nonexistent/x.jpg"); }},
        {"osd time", [&] { return wrapper.Tesmar_GetOSDTime_SDK(osd); }},
        {"live code", [&] { return wrapper.Tesmar_StartRealPlay_gbCode_SDK(0, kSerial, "c", 1, ""); }},
        {"search record", [&] { return wrapper.Tesmar_StartSearchRecord_SDK(kSerial, "c", 1, "a", "b", 1, 1); }},
        {"playback code", [&] { return wrapper.Tesmar_StartPlayBack_gbCode_SDK(0, kSerial, "c", 1, "", "a", "b", 1); }},
    };
    // Each call must be refused with kNoSession, which is also checked to be negative.
    for (const auto &call : calls) {
        const int ret = call.second();
        EXPECT_LT(ret, 0) << call.first;
        EXPECT_EQ(ret, CTesmarWapper::kNoSession) << call.first;
    }
    // Without a session these two calls report 0 rather than kNoSession.
    EXPECT_EQ(wrapper.Tesmar_GetVolume_SDK(), 0);
    EXPECT_EQ(wrapper.Tesmar_FreeSession_SDK(), 0);

    // The refused search never reached the SDK: the armed fault is still there.
    ASSERT_EQ(wrapper.Tesmar_SetAccessToken_SDK("token"), 0);
    ASSERT_EQ(wrapper.Tesmar_AllocSessionEx_SDK(OnMessage, &rx), 0);
    halvane::faults::FailNextCall("Tesmar_StartSearchExtend", -555, "armed");
    // A second wrapper has no session even while wrapper holds one, so sessions belong to each
    // instance.
    CTesmarWapper fresh;
    EXPECT_EQ(fresh.Tesmar_StartSearchExtend_SDK(kSerial, 1, "a", "b", 1), CTesmarWapper::kNoSession);
    // The fault armed before the refused call is consumed here, by the wrapper that holds a
    // session.
    EXPECT_EQ(wrapper.Tesmar_StartSearchExtend_SDK(kSerial, 1, "a", "b", 1), -555);
}

TEST_F(TesmarWrapperTest, ErrorTextCarriesCodeAndDescription)
{
    // The description includes quotes and non-ASCII text; the expected error text shows it passed
    // through unchanged after the code.
    halvane::faults::FailNextCall("Tesmar_SetAccessToken", -4321, "令牌 \"bad\" token");
    EXPECT_EQ(wrapper.Tesmar_SetAccessToken_SDK("token"), -4321);
    EXPECT_EQ(CTesmarWapper::Tesmar_GetLastErrorCode_SDK(), -4321);
    EXPECT_EQ(CTesmarWapper::GetLastErrorText(), "Tesmar LastErrorCode:-4321,ErrorDescibe:令牌 \"bad\" token");
}

TEST_F(TesmarWrapperTest, SessionLifecycleAndSearch)
{
    EXPECT_TRUE(CTesmarWapper::IsLibInitialised());
    EXPECT_NE(CTesmarWapper::Tesmar_GetSdkVersion_SDK(), nullptr);
    ASSERT_EQ(wrapper.Tesmar_SetConfigInfo_SDK(1, 1), 0);
    ASSERT_EQ(wrapper.Tesmar_SetAccessToken_SDK("token"), 0);
    ASSERT_EQ(wrapper.Tesmar_AllocSessionEx_SDK(OnMessage, &rx), 0);
    ASSERT_TRUE(wrapper.HasSession());
    EXPECT_EQ(wrapper.Tesmar_SetDataCallBack_SDK(nullptr, nullptr), 0);

    EXPECT_EQ(wrapper.Tesmar_StartSearchExtend_SDK(kSerial, 1, Yesterday("00:00:00").c_str(),
                                                   Yesterday("23:59:59").c_str(), 1),
              0);
    // Either a record-file or a search-failed message passes; if the first never arrives, the
    // second is waited for after the first ten-second timeout.
    EXPECT_TRUE(rx.WaitFor(TESMAR_MSG_RECORD_FILE) || rx.WaitFor(TESMAR_MSG_RECORD_SEARCH_FAILED));
    // Time strings that are not dates make the search fail with a negative result.
    EXPECT_LT(wrapper.Tesmar_StartSearchExtend_SDK(kSerial, 1, "yesterday", "today", 1), 0);

    std::string info;
    EXPECT_EQ(CTesmarWapper::Tesmar_Data_GetDevDetailInfo_SDK(kSerial, 1, 1, info), 0);
    EXPECT_FALSE(info.empty());

    EXPECT_EQ(wrapper.Tesmar_FreeSession_SDK(), 0);
    EXPECT_FALSE(wrapper.HasSession());
    // Freeing a session that is already freed still returns 0.
    EXPECT_EQ(wrapper.Tesmar_FreeSession_SDK(), 0);

    // Finishing the library here leaves TearDown to free and finish a second time, on an already
    // finished library.
    EXPECT_EQ(CTesmarWapper::Tesmar_FiniLib_SDK(), 0);
    EXPECT_FALSE(CTesmarWapper::IsLibInitialised());
}

TEST_F(TesmarWrapperTest, FailedInitLeavesTheLibraryMarkedUninitialised)
{
    ASSERT_EQ(CTesmarWapper::Tesmar_FiniLib_SDK(), 0);
    // With an empty third argument the init fails, and the library must stay marked uninitialised.
    EXPECT_LT(CTesmarWapper::Tesmar_InitLib_SDK(std::string("auth"), std::string("plat"), std::string()), 0);
    EXPECT_FALSE(CTesmarWapper::IsLibInitialised());
}
