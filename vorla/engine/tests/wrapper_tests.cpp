// The SDK wrapper against the simulated cloud.
#include "CTesmarWapper.h"
#include "EngineTestEnv.h"

#include "halvane/HalvaneFaults.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const char kSerial[] = "ENG00000001";

class TesmarWapperTest : public ::testing::Test {
protected:
    // Faults are reset first, so a failure left pending by an earlier test cannot be consumed
    // here. The ASSERTs stop the test at once if the library start or the token is refused.
    void SetUp() override
    {
        halvane::faults::Reset();
        ASSERT_EQ(0, CTesmarWapper::Tesmar_InitLib_SDK("auth", "plat", "appkey"));
        ASSERT_EQ(0, m_wrapper.Tesmar_SetAccessToken_SDK("token"));
    }
    // The session is freed after every test, so each test starts without one. The second reset
    // drops any injected failure that a test left pending.
    void TearDown() override
    {
        m_wrapper.Tesmar_FreeSession_SDK();
        halvane::faults::Reset();
    }

    // This is the message callback that session allocation takes. It ignores every message.
    static void NoMessages(const char *, int, int, const char *, void *) {}

    CTesmarWapper m_wrapper;
};

// sdkName is the key that FailNextCall injects under. forward calls the matching wrapper method
// with fixed arguments.
struct SessionCall {
    const char *sdkName;
    std::function<int(CTesmarWapper &)> forward;
};

// Both session tests walk this table. Each entry pairs the SDK name whose fault is armed with the
// wrapper call that should reach it.
std::vector<SessionCall> SessionCalls()
{
    // The record is built once and captured by value into the Tesmar_StartPlayBackNoCheck lambda.
    const auto record = CTesmarWapper::MakeTimeRecord("2026-01-01 00:00:00", "2026-01-01 01:00:00", 1);
    return {
        {"Tesmar_SetSessionConfig", [](CTesmarWapper &w) { return w.Tesmar_SetSessionConfig_SDK(10, 1); }},
        {"Tesmar_StartRealPlayEx", [](CTesmarWapper &w) { return w.Tesmar_StartRealPlayEx_SDK(0, kSerial, 1, ""); }},
        {"Tesmar_StartRealPlayExtend",
         [](CTesmarWapper &w) { return w.Tesmar_StartRealPlayExtend_SDK(0, kSerial, 1, "", 1); }},
        {"Tesmar_StartPlayWithStreamType",
         [](CTesmarWapper &w) { return w.Tesmar_StartPlayWithStreamType_SDK(0, kSerial, 1, "", 1); }},
        {"Tesmar_StartRealPlay_gbCode",
         [](CTesmarWapper &w) { return w.Tesmar_StartRealPlay_gbCode_SDK(0, kSerial, "", 1, ""); }},
        {"Tesmar_StopRealPlayEx", [](CTesmarWapper &w) { return w.Tesmar_StopRealPlayEx_SDK(); }},
        {"Tesmar_StartSearchExtend",
         [](CTesmarWapper &w) {
             return w.Tesmar_StartSearchExtend_SDK(kSerial, 1, "2026-01-01 00:00:00", "2026-01-01 23:59:59", 1);
         }},
        {"Tesmar_StartSearchRecord",
         [](CTesmarWapper &w) {
             return w.Tesmar_StartSearchRecord_SDK(kSerial, "", 1, "2026-01-01 00:00:00", "2026-01-01 23:59:59", 1, 0);
         }},
        {"Tesmar_StartPlayBackEx",
         [](CTesmarWapper &w) {
             return w.Tesmar_StartPlayBackEx_SDK(0, kSerial, 1, "", "2026-01-01 00:00:00", "2026-01-01 01:00:00");
         }},
        {"Tesmar_StartPlayBackNoCheck",
         [record](CTesmarWapper &w) { return w.Tesmar_StartPlayBackNoCheck_SDK(0, kSerial, "", 1, "", record); }},
        {"Tesmar_StartPlayBack_gbCode",
         [](CTesmarWapper &w) {
             return w.Tesmar_StartPlayBack_gbCode_SDK(0, kSerial, "", 1, "", "2026-01-01 00:00:00",
                                                      "2026-01-01 01:00:00", 1);
         }},
        {"Tesmar_StopPlayBackEx", [](CTesmarWapper &w) { return w.Tesmar_StopPlayBackEx_SDK(); }},
        {"Tesmar_PlayBackPause", [](CTesmarWapper &w) { return w.Tesmar_PlayBackPause_SDK(); }},
        {"Tesmar_PlayBackResume", [](CTesmarWapper &w) { return w.Tesmar_PlayBackResume_SDK(); }},
        {"Tesmar_SetPlayBackScale",
         [](CTesmarWapper &w) { return w.Tesmar_SetPlayBackScale_SDK(2, 2026, 1, 1, 0, 0, 0); }},
        {"Tesmar_GetOSDTime",
         [](CTesmarWapper &w) {
             // These are six zeroed ints for the OSD time the call fills in.
             int t[6] = {};
             return w.Tesmar_GetOSDTime_SDK(t);
         }},
        {"Tesmar_PTZCtrlEx", [](CTesmarWapper &w) { return w.Tesmar_PTZCtrlEx_SDK(kSerial, 1, 0, 0, 4); }},
        {"Tesmar_StartVoiceTalkEx", [](CTesmarWapper &w) { return w.Tesmar_StartVoiceTalkEx_SDK(kSerial, 1); }},
        {"Tesmar_StopVoiceTalk", [](CTesmarWapper &w) { return w.Tesmar_StopVoiceTalk_SDK(); }},
        {"Tesmar_OpenSound", [](CTesmarWapper &w) { return w.Tesmar_OpenSound_SDK(); }},
        {"Tesmar_CloseSound", [](CTesmarWapper &w) { return w.Tesmar_CloseSound_SDK(); }},
        {"Tesmar_SetVolume", [](CTesmarWapper &w) { return w.Tesmar_SetVolume_SDK(100); }},
        {"Tesmar_CapturePicture", [](CTesmarWapper &w) { return w.Tesmar_CapturePicture_SDK("/nonexistent/x.jpg"); }},
    };
}

// This is a distinct code, so the test can tell an answer that came from the SDK call from one the
// wrapper produced itself.
constexpr int kInjected = -4242;

// Without a session, each wrapper must answer kNoSession before calling the SDK. Getting kInjected
// once a session exists proves the armed fault was never consumed.
TEST_F(TesmarWapperTest, SessionCallsWithoutSessionAnswerOneAndReachNoSdkCall)
{
    for (const SessionCall &call : SessionCalls()) {
        SCOPED_TRACE(call.sdkName);
        halvane::faults::FailNextCall(call.sdkName, kInjected, "pending");
        EXPECT_EQ(CTesmarWapper::kNoSession, call.forward(m_wrapper));
        // Still pending: a session now sees the injected failure.
        ASSERT_EQ(0, m_wrapper.Tesmar_AllocSessionEx_SDK(&NoMessages, nullptr));
        EXPECT_EQ(kInjected, call.forward(m_wrapper));
        EXPECT_EQ(0, m_wrapper.Tesmar_FreeSession_SDK());
    }
    // Tesmar_GetVolume is checked on its own here. Its pending fault is cleared by TearDown's
    // reset.
    halvane::faults::FailNextCall("Tesmar_GetVolume", kInjected, "pending");
    EXPECT_EQ(CTesmarWapper::kNoSession, m_wrapper.Tesmar_GetVolume_SDK());
}

// With a session held, each wrapper returns the SDK's code as it is and records it as the last
// error code.
TEST_F(TesmarWapperTest, SessionCallsPassInjectedCodesThroughUnchanged)
{
    ASSERT_EQ(0, m_wrapper.Tesmar_AllocSessionEx_SDK(&NoMessages, nullptr));
    for (const SessionCall &call : SessionCalls()) {
        SCOPED_TRACE(call.sdkName);
        halvane::faults::FailNextCall(call.sdkName, -77, "injected");
        EXPECT_EQ(-77, call.forward(m_wrapper));
        EXPECT_EQ(-77, CTesmarWapper::Tesmar_GetLastErrorCode_SDK());
    }
}

// The first free fails with -5 but still forgets the handle. The second free, holding no handle,
// returns 0 without calling the SDK. That leaves -6 pending, and the direct Tesmar_FreeSession
// call then consumes it.
TEST_F(TesmarWapperTest, FreeingTwiceFreesOnce)
{
    ASSERT_EQ(0, m_wrapper.Tesmar_AllocSessionEx_SDK(&NoMessages, nullptr));
    EXPECT_TRUE(m_wrapper.IsSessionHeld());
    halvane::faults::FailNextCall("Tesmar_FreeSession", -5, "free failed");
    EXPECT_EQ(-5, m_wrapper.Tesmar_FreeSession_SDK());
    // The handle is forgotten even when the free failed.
    EXPECT_FALSE(m_wrapper.IsSessionHeld());
    halvane::faults::FailNextCall("Tesmar_FreeSession", -6, "must stay pending");
    EXPECT_EQ(0, m_wrapper.Tesmar_FreeSession_SDK());
    EXPECT_EQ(-6, Tesmar_FreeSession(nullptr));
}

// A successful call leaves code 0 and an empty description, so the text ends right after
// "ErrorDescibe:". A failure fills in both the code and the description.
TEST_F(TesmarWapperTest, ErrorTextWithEmptyDescriptionEndsAfterTheLabel)
{
    ASSERT_EQ(0, m_wrapper.Tesmar_SetConfigInfo_SDK(2, 0));
    EXPECT_EQ("Tesmar LastErrorCode:0,ErrorDescibe:", CTesmarWapper::GetLastErrorText());
    halvane::faults::FailNextCall("Tesmar_SetAccessToken", -31, "token refused");
    EXPECT_EQ(-31, m_wrapper.Tesmar_SetAccessToken_SDK("x"));
    EXPECT_EQ("Tesmar LastErrorCode:-31,ErrorDescibe:token refused", CTesmarWapper::GetLastErrorText());
}

// In both rounds, Tesmar_InitLib_SDK calls Tesmar_SetConfigInfo and consumes its armed -1, so the
// direct call after it returns 0. The init result is returned unchanged.
TEST_F(TesmarWapperTest, LibraryStartAlwaysSetsConfigurationAndAnswersInitResult)
{
    for (int initResult : {0, -9}) {
        SCOPED_TRACE(initResult);
        if (initResult)
            halvane::faults::FailNextCall("Tesmar_InitLib", initResult, "refused");
        // The configuration call consumes this injected failure.
        halvane::faults::FailNextCall("Tesmar_SetConfigInfo", -1, "consumed by the start");
        EXPECT_EQ(initResult, CTesmarWapper::Tesmar_InitLib_SDK("a", "b", "c"));
        EXPECT_EQ(0, Tesmar_SetConfigInfo(1, 1));
    }
    // This is checked after the refused -9 round, which follows the successful round 0.
    EXPECT_TRUE(CTesmarWapper::IsLibInitialised());
}

// A record holds 32 bytes of start text, then 32 bytes of end text, each cut to 31 characters and
// zero-padded. The type follows at byte 64 as four little-endian bytes. For example, 40 '7's
// become 31 sevens and one zero, and 0x01020304 is stored as 04 03 02 01.
TEST(TesmarWapperRecords, TimeRecordIsPaddedTypedAndCut)
{
    const std::string longText(40, '7');
    struct Case {
        std::string start, end;
        int type;
    } cases[] = {{"2026-03-04 05:06:07", "2026-03-04 06:00:00", 1}, {longText, "", 0x01020304}};
    for (const Case &c : cases) {
        const auto record = CTesmarWapper::MakeTimeRecord(c.start, c.end, c.type);
        // Each field is read as exactly 32 bytes, so the padding zeros are part of the comparison.
        const std::string start(record.data(), 32), end(record.data() + 32, 32);
        const std::string wantStart = c.start.substr(0, 31), wantEnd = c.end.substr(0, 31);
        EXPECT_EQ(wantStart + std::string(32 - wantStart.size(), '\0'), start);
        EXPECT_EQ(wantEnd + std::string(32 - wantEnd.size(), '\0'), end);
        // The type bytes are rebuilt little-endian. The top byte is widened to uint32_t before the
        // 24-bit shift so that a high byte cannot overflow an int.
        const uint32_t type = uint8_t(record[64]) | uint8_t(record[65]) << 8 | uint8_t(record[66]) << 16 |
                              uint32_t(uint8_t(record[67])) << 24;
        EXPECT_EQ(uint32_t(c.type), type);
    }
}

// The text is year, month, day, 'T', hour, minute, second, 'Z', with each field below four digits
// zero-padded to two. For example, 3 becomes "03".
TEST(TesmarWapperRecords, ScaleTimeText)
{
    EXPECT_EQ("20260304T050607Z", CTesmarWapper::ScaleTimeText(2026, 3, 4, 5, 6, 7));
    EXPECT_EQ("20261231T235959Z", CTesmarWapper::ScaleTimeText(2026, 12, 31, 23, 59, 59));
}

// A failed fetch, whether injected or for an unknown device, leaves the caller's string as it was.
// A successful fetch writes the device's detail text, which contains its serial.
TEST_F(TesmarWapperTest, DetailFetchCopiesTextAndLeavesStringOnFailure)
{
    std::string json = "untouched";
    halvane::faults::FailNextCall("Tesmar_Data_GetDevDetailInfo", -3, "offline");
    EXPECT_EQ(-3, m_wrapper.Tesmar_Data_GetDevDetailInfo_SDK(kSerial, 1, 0, json));
    EXPECT_EQ("untouched", json);
    EXPECT_NE(0, m_wrapper.Tesmar_Data_GetDevDetailInfo_SDK("NOSUCHDEVICE", 1, 0, json));
    EXPECT_EQ("untouched", json);
    ASSERT_EQ(0, m_wrapper.Tesmar_Data_GetDevDetailInfo_SDK(kSerial, 1, 1, json));
    EXPECT_NE(std::string::npos, json.find(kSerial));
    std::string viaCode;
    // The variant that also takes a code, given an empty code, must produce the same text as the
    // plain fetch.
    ASSERT_EQ(0, m_wrapper.Tesmar_Data_GetDeviceDetailInfo_SDK(kSerial, "", 1, 0, 1, viaCode));
    EXPECT_EQ(json, viaCode);
}

} // namespace
