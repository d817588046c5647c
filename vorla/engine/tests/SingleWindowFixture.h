// One play window (front end, engine, offscreen surface) playing a catalogue
// channel of the simulated cloud, with the results it reported.
#pragma once

#include "CNetStreamLogic.h"
#include "CPlayOper.h"
#include "CTesmarWapper.h"
#include "EngineTestEnv.h"
#include "stInitParam.h"

#include "halvane/HalvaneFaults.h"
#include "mavro/MavroFaults.h"
#include "suite/testing/ScopedEnvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

class PlayWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Pictures on their way to an upload wait in the temporary folder:
        // each test gets its own, so tests running at once cannot meet there.
        ASSERT_TRUE(m_tmp.isValid());
        m_environment.Set("TMPDIR", m_tmp.path());
        CNetStreamLogic::SetTimersEnabledForTest(false);
        halvane::faults::Reset();
        mavro::faults::Reset();
        ASSERT_EQ(0, CTesmarWapper::Tesmar_InitLib_SDK("auth", "plat", "appkey"));
        SetPage(false);
        m_surface.resize(320, 180);
        m_surface.show();
        m_oper = std::make_unique<CPlayOper>(0);
        m_oper->SetResultCallback(&PlayWindowFixture::OnResult, this);
    }
    void TearDown() override
    {
        m_oper->ShutdownEngine();
        m_oper.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CNetStreamLogic::SetTimersEnabledForTest(true);
    }

    // The page's switches the engine reads (a new page replaces all of them).
    static void SetPage(bool waterMark, const QString &platAddr = QString())
    {
        stInitParam param;
        param.quvexToken = "token";
        param.userName = "tester";
        param.waterMark = waterMark;
        param.platAddr = platAddr;
        CPublicConfig::GetInstance()->SetInitParam(param);
    }
    static void OnResult(stPlayResultParam param, void *user)
    {
        static_cast<PlayWindowFixture *>(user)->m_results.push_back(param);
    }

    stCameraInfo Camera(const char *serial = "ENG00000001")
    {
        stCameraInfo camera;
        camera.strDeviceSerial = serial;
        camera.iChannelNo = 1;
        camera.iDeviceClass = VEL_DEV;
        camera.strStoreName = "store";
        camera.strChannelName = "gate:1";
        camera.strChannelId = QString(serial) + "-1";
        camera.hPlayWnd = HWND(m_surface.winId());
        return camera;
    }
    // Starts live view and waits for its first picture and for the start's
    // commands and results, so that none arrives in the middle of a test.
    ::testing::AssertionResult Play(const char *serial = "ENG00000001")
    {
        m_oper->StartPreView(Camera(serial), false);
        const bool playing = SpinUntil([&] {
            int width = 0, height = 0;
            Engine()->GetDavoCtrl()->GetResolution(width, height);
            return Engine()->IsFirstData() && Engine()->GetPlayState() == CNetStreamLogic::STATE_PLAYING && width > 0;
        });
        if (!playing)
            return ::testing::AssertionFailure() << "no picture";
        return Drain() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "commands not drained";
    }
    CNetStreamLogic *Engine() const { return m_oper->GetEngine(); }
    // A new window (front end and engine), e.g. after the page's switches changed.
    void NewWindow()
    {
        m_oper->ShutdownEngine();
        m_oper.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_oper = std::make_unique<CPlayOper>(0);
        m_oper->SetResultCallback(&PlayWindowFixture::OnResult, this);
    }

    int Count(int code) const
    {
        return int(std::count_if(m_results.begin(), m_results.end(),
                                 [&](const stPlayResultParam &r) { return r.enMsgType == code; }));
    }
    // Waits for a result with the code and answers the last one.
    stPlayResultParam WaitFor(int code, int count = 1, int timeoutMs = 20000)
    {
        if (!SpinUntil([&] { return Count(code) >= count; }, timeoutMs)) {
            std::string codes;
            for (int seen : Codes())
                codes += " " + std::to_string(seen);
            ADD_FAILURE() << "no result " << code << "; codes:" << codes;
        }
        for (auto it = m_results.rbegin(); it != m_results.rend(); ++it)
            if (it->enMsgType == code)
                return *it;
        return stPlayResultParam();
    }
    // Codes reported since the last clear, without device-detail updates.
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const auto &r : m_results)
            if (r.enMsgType != PLAYRESULT_DEVINFO_UPDATED)
                codes.push_back(r.enMsgType);
        return codes;
    }
    // Runs the engine's queued commands so far (one round trip of the loop).
    bool Drain(int timeoutMs = 10000)
    {
        std::atomic<bool> seen{false};
        CNetStreamLogic::SetCommandObserverForTest([&](int, const stPlayOperCmd &cmd) {
            if (cmd.iCmd == PLAYOPER_STOP_DOWNLOAD)
                seen = true;
        });
        m_oper->StopQDownload();
        const bool drained = SpinUntil([&] { return bool(seen); }, timeoutMs);
        CNetStreamLogic::SetCommandObserverForTest({});
        // The command before the marker finished; let its results arrive.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return drained;
    }

    QTemporaryDir m_tmp;
    suite::ScopedEnvironment m_environment;
    QWidget m_surface;
    std::unique_ptr<CPlayOper> m_oper;
    std::vector<stPlayResultParam> m_results;
    InstantWaits m_waits;
};
