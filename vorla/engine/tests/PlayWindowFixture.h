// The preview manager with four offscreen play surfaces on the simulated
// cloud; the test acts as the main window and collects the reported results.
#pragma once

#include "CInstancePlay.h"
#include "CNetStreamLogic.h"
#include "CPlayOper.h"
#include "CTesmarWapper.h"
#include "EngineTestEnv.h"
#include "PictureCompare.h"
#include "PreviewManager.h"
#include "stInitParam.h"

#include "halvane/HalvaneFaults.h"
#include "mavro/MavroFaults.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

// Replaces the page's whole initialisation record, so every switch other than the token goes back
// to what a fresh stInitParam holds, including a watermark set earlier by SetPageSwitches.
inline void SetAccessToken(const QString &token)
{
    stInitParam param;
    param.quvexToken = token;
    CPublicConfig::GetInstance()->SetInitParam(param);
}

// What a live start reports for its window: the stops of what it replaces, then the connection.
inline const std::vector<int> kStartCodes = {PLAYRESULT_ALL_STOPPED, PLAYRESULT_ALL_STOPPED,
                                             PLAYRESULT_REALPLAY_CONNECTING, PLAYRESULT_REALPLAY_STARTED};

// Each test gets a fresh manager over the same four surfaces; m_waits is a member, so the engine's
// fixed waits are already instant when SetUp runs and stay so until the fixture is destroyed.
class LiveViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Timers are turned off before the manager and its engines exist, so none of them starts a
        // timer during the test.
        CNetStreamLogic::SetTimersEnabledForTest(false);
        CInstancePlay::SetPositionTimerEnabledForTest(false);
        halvane::faults::Reset();
        mavro::faults::Reset();
        // The library must be started before the token is set and before the manager opens any
        // session.
        ASSERT_EQ(0, CTesmarWapper::Tesmar_InitLib_SDK("auth", "plat", "appkey"));
        SetAccessToken("token");
        // The open-session count is taken before the manager exists, so TearDown can check that
        // every session the test opened was freed again.
        m_sessionsBefore = halvane::faults::OpenSessionCount();
        m_manager = std::make_unique<PreviewManager>();
        // A queued connection copies its argument through the meta-type system, so the type is
        // registered before the connection is made.
        qRegisterMetaType<stPlayResultParam>("stPlayResultParam");
        // Queued onto the manager's thread: m_results only grows when this thread processes its
        // posted events, so it is read and written without a lock.
        QObject::connect(
            m_manager.get(), &PreviewManager::sig_ReportPlayResult, m_manager.get(),
            [this](stPlayResultParam param) { m_results.push_back(param); }, Qt::QueuedConnection);
        for (int i = 0; i < 4; ++i) {
            m_surfaces[i].resize(320, 180);
            m_surfaces[i].show();
            m_manager->SetPlayHwnd(i, HWND(m_surfaces[i].winId()));
        }
    }
    void TearDown() override
    {
        // The operators are removed while the manager still exists; the deferred deletes that
        // follow let anything they scheduled with deleteLater be destroyed before the session and
        // port counts are checked.
        m_manager->DeleteOper(-1);
        m_manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(m_sessionsBefore, halvane::faults::OpenSessionCount());
        EXPECT_EQ(0, mavro::faults::OpenPortCount());
        CNetStreamLogic::SetTimersEnabledForTest(true);
        CInstancePlay::SetPositionTimerEnabledForTest(true);
    }

    // The channel id is the serial plus "-1", matching channel 1; e.g. "ENG1" gives "ENG1-1".
    static stCameraInfo Camera(const char *serial, int deviceClass = VEL_DEV, int level = 0)
    {
        stCameraInfo camera;
        camera.strDeviceSerial = serial;
        camera.iChannelNo = 1;
        camera.iDeviceClass = deviceClass;
        camera.iVideoLevel = level;
        camera.strChannelId = QString(serial) + "-1";
        return camera;
    }
    // Codes reported for a window, without the device-detail updates (62).
    std::vector<int> Codes(int wnd) const
    {
        std::vector<int> codes;
        for (const auto &result : m_results)
            if (result.iWndIndex == wnd && result.enMsgType != PLAYRESULT_DEVINFO_UPDATED)
                codes.push_back(result.enMsgType);
        return codes;
    }
    ::testing::AssertionResult WaitForCodes(int wnd, const std::vector<int> &codes)
    {
        // The whole sequence must match exactly, so an extra, missing or reordered code fails; on
        // timeout the failure lists the codes that were actually seen.
        if (SpinUntil([&] { return Codes(wnd) == codes; }))
            return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure() << "codes:";
        for (int code : Codes(wnd))
            failure << " " << code;
        return failure;
    }
    int Count(int wnd, int code) const
    {
        return static_cast<int>(std::count_if(m_results.begin(), m_results.end(), [&](const stPlayResultParam &r) {
            return r.iWndIndex == wnd && r.enMsgType == code;
        }));
    }
    QImage Grab(int wnd) { return m_surfaces[wnd].grab().toImage().convertToFormat(QImage::Format_RGB32); }
    int Colours(int wnd) { return DistinctColours(Grab(wnd)); }
    bool WaitForPicture(int wnd)
    {
        // A cleared or untouched surface shows one colour on the grid, and a decoded picture shows
        // many; more than 16 is taken as a picture.
        return SpinUntil([&] { return Colours(wnd) > 16; });
    }
    CNetStreamLogic *Engine(int wnd) { return m_manager->GetPlayOper(wnd)->GetEngine(); }
    // Windows 0 to count - 1 playing the same live channel, each with its picture.
    void StartPlaying(int count, const char *serial)
    {
        stCameraInfo camera = Camera(serial);
        for (int wnd = 0; wnd < count; ++wnd)
            ASSERT_EQ(0, m_manager->StartPreView(wnd, camera, true));
        for (int wnd = 0; wnd < count; ++wnd) {
            ASSERT_TRUE(WaitForPicture(wnd)) << wnd;
            // A picture alone is not enough; the engine must also have reached the playing state
            // before the next window is checked.
            ASSERT_TRUE(SpinUntil([&] { return Engine(wnd)->GetPlayState() == CNetStreamLogic::STATE_PLAYING; }))
                << wnd;
            // The start's results reach the test after the picture; a test
            // that clears them next must not see them arrive later.
            ASSERT_TRUE(SpinUntil([&] { return Count(wnd, PLAYRESULT_REALPLAY_STARTED) > 0; })) << wnd;
        }
    }

    std::unique_ptr<PreviewManager> m_manager;
    std::vector<stPlayResultParam> m_results;
    QWidget m_surfaces[4];
    int m_sessionsBefore = 0;
    InstantWaits m_waits;
};
