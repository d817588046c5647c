// The engine's SDK callbacks (messages to results, the data path) and its
// stream rate meter, driven directly as the SDK's threads would.
#include "CNetStreamLogic.h"
#include "CTesmarWapper.h"
#include "EngineTestEnv.h"

#include "halvane/HalvaneFaults.h"
#include "streamfmt/StreamHeader.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test gets a fresh engine in window 5, bound to channel 1 of one device, with timers off and
// faults cleared; the spy then records every play result the callbacks emit.
class CallbackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With timers off, the tests run the engine's periodic checks by hand, as slot_checkstream
        // is run further down.
        CNetStreamLogic::SetTimersEnabledForTest(false);
        halvane::faults::Reset();
        // The SDK library is initialised before the engine is made, and any non-zero return stops
        // the test.
        ASSERT_EQ(0, CTesmarWapper::Tesmar_InitLib_SDK("auth", "plat", "appkey"));
        m_engine = std::make_unique<CNetStreamLogic>();
        m_engine->SetWndIndex(5);
        stBoundChannel bound;
        bound.strDeviceSerial = "HLVA00000001";
        bound.iChannelNo = 1;
        bound.strChannelId = "chan-1";
        m_engine->BindChannel(bound);
        // TakeCodes and Last read every sig_ReportPlayResult emission from this spy.
        m_spy = std::make_unique<QSignalSpy>(m_engine.get(), &CNetStreamLogic::sig_ReportPlayResult);
    }
    void TearDown() override
    {
        // The spy is dropped before the engine it watches; the static test hooks then go back to
        // their defaults, so later tests see the real clock and running timers.
        m_spy.reset();
        m_engine.reset();
        CNetStreamLogic::SetLocalTimeSourceForTest({});
        CNetStreamLogic::SetTimersEnabledForTest(true);
    }

    void Message(int type, int code, const char *info = "")
    {
        // Calls the static SDK message callback the way an SDK thread would, passing the engine as
        // the user pointer; the session name is fixed.
        CNetStreamLogic::Tesmar_MsgHandlerCB("session", type, code, info, m_engine.get());
    }
    // The codes reported since the last call.
    std::vector<int> TakeCodes()
    {
        std::vector<int> codes;
        // The first argument of each recorded emission is a stPlayResultParam, and only its
        // message type is kept.
        for (const auto &args : *m_spy)
            codes.push_back(args.front().value<stPlayResultParam>().enMsgType);
        // Clearing the spy means the next call returns only reports made after this one.
        m_spy->clear();
        return codes;
    }
    // Needs at least one recorded report, because it reads the spy's last entry.
    stPlayResultParam Last() const { return m_spy->back().front().value<stPlayResultParam>(); }

    std::unique_ptr<CNetStreamLogic> m_engine;
    std::unique_ptr<QSignalSpy> m_spy;
};

TEST_F(CallbackTest, MessagesReportTheirCodesAndStates)
{
    // One row: the play model, the SDK message type, the codes expected to be reported and the
    // play state expected afterwards.
    struct Case {
        int model;
        int type;
        std::vector<int> codes;
        int state; // -1: unchanged
    };
    // Read row by row: in model 0, type 3 reports 3 and sets state 1, while in model 1 the same
    // type reports 13 and also sets 1; types 28 and 99 report nothing and leave the state alone.
    const std::vector<Case> cases = {
        {0, 0, {6}, 2},    {0, 1, {7}, 2},    {0, 2, {8}, 2},    {0, 3, {3}, 1},    {0, 4, {4}, 0},
        {1, 0, {21}, 2},   {1, 1, {22}, 2},   {1, 2, {23}, 2},   {1, 3, {13}, 1},   {1, 4, {14}, 0},
        {1, 5, {20}, -1},  {0, 16, {25}, -1}, {0, 17, {26}, -1}, {0, 18, {27}, -1}, {0, 19, {47}, -1},
        {0, 47, {47}, -1}, {0, 22, {10}, -1}, {0, 28, {}, -1},   {1, 28, {}, -1},   {0, 99, {}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.model) + "/" + std::to_string(c.type));
        m_engine->SetPlayModel(c.model);
        // Every case starts from paused, so a -1 row can show that the state was not touched.
        m_engine->SetPlayState(CNetStreamLogic::STATE_PAUSED);
        Message(c.type, 1234);
        EXPECT_EQ(c.codes, TakeCodes());
        // A -1 row is compared against STATE_PAUSED, the state set before the message.
        EXPECT_EQ(c.state == -1 ? int(CNetStreamLogic::STATE_PAUSED) : c.state, m_engine->GetPlayState());
    }
}

TEST_F(CallbackTest, ReportsCarryTheCodeAndTheBoundChannel)
{
    // Type 19 in playback model: the single report copies the message's error code, the window
    // index, the bound channel's serial, number and id, and the SDK version as its text.
    m_engine->SetPlayModel(CNetStreamLogic::MODEL_PLAYBACK);
    Message(19, 4321);
    ASSERT_EQ(1, m_spy->size());
    const stPlayResultParam result = Last();
    EXPECT_EQ(PLAYRESULT_PTZ_FAILED, result.enMsgType);
    EXPECT_EQ(4321, result.iErrorCode);
    EXPECT_EQ(5, result.iWndIndex);
    EXPECT_EQ(1, result.iParam);
    EXPECT_EQ("HLVA00000001", result.stDevDetail.strDevSerial);
    EXPECT_EQ(1, result.stDevDetail.iChannelNo);
    EXPECT_EQ("chan-1", result.stDevDetail.strExtra2);
    EXPECT_EQ(QString::fromStdString(CTesmarWapper::Tesmar_GetSdkVersion_SDK()), result.strMsg);
}

TEST_F(CallbackTest, TalkMessagesSwitchTheTalkFlag)
{
    // Type 16 turns talk on and 18 turns it off; 17 after 16 also leaves it off.
    Message(16, 0);
    EXPECT_TRUE(m_engine->IsTalkOn());
    Message(18, 0);
    EXPECT_FALSE(m_engine->IsTalkOn());
    Message(16, 0);
    Message(17, 0);
    EXPECT_FALSE(m_engine->IsTalkOn());
}

TEST_F(CallbackTest, RecordListsEndTheSearch)
{
    // A placeholder frame carries this start text as its strInfo.
    m_engine->SetSearchStartText("2024-05-01 00:00:00");
    struct Case {
        const char *json;
        int code;
        std::vector<std::pair<int, qint64>> frames; // source, length in seconds (-1: placeholder)
    };
    // In the first row the first file lasts 10:00 to 10:30, which is 1800 s with source 2; the
    // second file has no FileSource, gets 1, and lasts 10 s. FileSize 0 gives one placeholder
    // frame. Input that is not JSON, or a FileList that is not an array, fails with no frames.
    const std::vector<Case> cases = {
        {R"({"FileSize": 2, "FileList": [{"FileSource": 2, "StartTime": "2024-05-01 10:00:00",
             "EndTime": "2024-05-01 10:30:00"}, {"StartTime": "2024-05-01 11:00:00",
             "EndTime": "2024-05-01 11:00:10"}]})",
         PLAYRESULT_SEARCH_FINISHED,
         {{2, 1800}, {1, 10}}},
        {R"({"FileSize": 0})", PLAYRESULT_SEARCH_FINISHED, {{1, -1}}},
        {"not json", PLAYRESULT_SEARCH_FAILED, {}},
        {R"({"FileSize": 1, "FileList": {}})", PLAYRESULT_SEARCH_FAILED, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        // Type 20 carries the record list as its info text, and the code 77 must come back
        // unchanged in iErrorCode.
        Message(20, 77, c.json);
        ASSERT_EQ(1, m_spy->size());
        const stPlayResultParam result = Last();
        // The spy is cleared before the checks, so the next case's size check sees only that
        // case's report.
        m_spy->clear();
        EXPECT_EQ(c.code, result.enMsgType);
        EXPECT_EQ(77, result.iErrorCode);
        ASSERT_EQ(c.frames.size(), result.vecRecordFrame.size());
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const stRecordFrame &frame = result.vecRecordFrame[i];
            EXPECT_EQ(c.frames[i].first, frame.iFileSource);
            if (c.frames[i].second == -1) {
                EXPECT_EQ(-1, frame.tStartTime);
                EXPECT_EQ(-1, frame.tEndTime);
                EXPECT_EQ("2024-05-01 00:00:00", frame.strInfo);
            } else {
                EXPECT_EQ(c.frames[i].second, frame.tEndTime - frame.tStartTime);
            }
        }
    }
}

// For a device of class GB_CODE_DEV, a segment that ends exactly when the next one starts (10:30)
// is merged with it, so one frame is reported.
TEST_F(CallbackTest, ClassOneSearchesMergeAdjacentSegments)
{
    // The bound channel is copied and bound again, so the device class is the only thing that
    // changes.
    stBoundChannel bound = m_engine->GetBoundChannel();
    bound.iDeviceClass = GB_CODE_DEV;
    m_engine->BindChannel(bound);
    Message(20, 0, R"({"FileSize": 2, "FileList": [
        {"StartTime": "2024-05-01 10:00:00", "EndTime": "2024-05-01 10:30:00"},
        {"StartTime": "2024-05-01 10:30:00", "EndTime": "2024-05-01 11:00:00"}]})");
    ASSERT_EQ(1, m_spy->size());
    EXPECT_EQ(1u, Last().vecRecordFrame.size());
}

// Buffer type 1 is the stream header, and the engine must keep its own copy of it.
TEST_F(CallbackTest, FirstDataStartsThePlayOnceAndTheHeaderIsCopied)
{
    m_engine->SetPlayState(CNetStreamLogic::STATE_CONNECTING);
    streamfmt::StreamHeader stream;
    stream.width = 320;
    stream.height = 180;
    const std::string sent = stream.ToBytes();
    std::string header = sent;
    CNetStreamLogic::Tesmar_DataCB(1, header.data(), static_cast<int>(header.size()), m_engine.get());
    header.assign(header.size(), 'x'); // the SDK reuses its buffer
    // Equality after the SDK's buffer was overwritten shows the engine copied the bytes instead of
    // keeping the pointer.
    EXPECT_EQ(sent, m_engine->GetStreamHeader());
    // The header alone does not count as the first data.
    EXPECT_FALSE(m_engine->IsFirstData());

    const char data[] = "not a stream";
    // A type 2 buffer counts as first data even when its bytes are not a stream: the flag is set,
    // the state becomes playing and the device request's bFlash is set.
    CNetStreamLogic::Tesmar_DataCB(2, data, sizeof data, m_engine.get());
    EXPECT_TRUE(m_engine->IsFirstData());
    EXPECT_EQ(int(CNetStreamLogic::STATE_PLAYING), m_engine->GetPlayState());
    EXPECT_TRUE(m_engine->GetDevRequest().bFlash);

    // Later buffers leave a changed state alone.
    m_engine->SetPlayState(CNetStreamLogic::STATE_PAUSED);
    CNetStreamLogic::Tesmar_DataCB(2, data, sizeof data, m_engine.get());
    EXPECT_EQ(int(CNetStreamLogic::STATE_PAUSED), m_engine->GetPlayState());
    // With a null user pointer the callback returns 0.
    EXPECT_EQ(0, CNetStreamLogic::Tesmar_DataCB(2, data, sizeof data, nullptr));
}

TEST_F(CallbackTest, RateMeterAveragesTheSecondsItKeeps)
{
    // A fixed clock, so only addSecs moves the meter from one second to the next.
    QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000);
    CNetStreamLogic::SetLocalTimeSourceForTest([&] { return now; });
    // 1024 bytes within one second: 1024 * 8 / 1024 = 8 kbps.
    m_engine->UpdateStreamRate(1024);
    EXPECT_DOUBLE_EQ(8.0, m_engine->GetStreamRateKbps());
    m_engine->UpdateStreamRate(1024);
    EXPECT_DOUBLE_EQ(8.0, m_engine->GetStreamRateKbps());
    now = now.addSecs(1);
    m_engine->UpdateStreamRate(512);
    EXPECT_DOUBLE_EQ(10.0, m_engine->GetStreamRateKbps()); // (2048 + 512) * 8 / 2048
    now = now.addSecs(1);
    m_engine->UpdateStreamRate(0);
    EXPECT_DOUBLE_EQ(6.66, m_engine->GetStreamRateKbps()); // 20480 / 3072, truncated to 1/100
    // The same rate is passed on to the Davo control.
    EXPECT_DOUBLE_EQ(6.66, m_engine->GetDavoCtrl()->GetStreamRate());

    // Ten distinct seconds keep nine: the oldest ones leave the average.
    for (int i = 0; i < 10; ++i) {
        now = now.addSecs(1);
        m_engine->UpdateStreamRate(1024);
    }
    // The nine seconds kept each hold 1024 bytes, so 9 * 1024 * 8 / (9 * 1024) = 8.
    EXPECT_DOUBLE_EQ(8.0, m_engine->GetStreamRateKbps());
}

TEST_F(CallbackTest, DisabledRateMeterCountsNothing)
{
    QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000);
    CNetStreamLogic::SetLocalTimeSourceForTest([&] { return now; });
    // The stall check runs only on a stream that was requested and is playing, so both are set
    // first.
    m_engine->SetPlayRequested(true);
    m_engine->SetPlayState(CNetStreamLogic::STATE_PLAYING);
    for (int i = 0; i < CNetStreamLogic::kStallChecks; ++i)
        m_engine->slot_checkstream(); // a stall disables the meter
    ASSERT_FALSE(m_engine->IsRateMeterOn());
    // With the meter off, an update returns -1 and adds no bytes.
    EXPECT_EQ(-1, m_engine->UpdateStreamRate(4096));
    EXPECT_DOUBLE_EQ(0.0, m_engine->GetStreamRateKbps());
}

} // namespace
