// A main window in the test process, linked over a real pipe to the
// in-process fixture, with an application folder of its own.
#pragma once

#include "CInProcessHost.h"

#include "CMainWindow.h"
#include "CPublicConfig.h"
#include "EngineWait.h"
#include "suite/testing/TestAppFolder.h"
#include "win32/Profile.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

class InProcessWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_appDir.IsValid());
        // The engine's pauses between the stops of every window are the
        // simulated cloud's to skip: on this thread they only slow the test.
        engine::SetWaitForTest([](int ms) {
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        });
        // Answered before, so the start-up sound question waits for no click.
        win32::WritePrivateProfileString("Ability", "openSound", "1",
                                         (m_appDir.Path() + "/Vorla.ini").toUtf8().constData());
        ASSERT_TRUE(m_host.IsServing());
        m_window = std::make_unique<CMainWindow>();
        ASSERT_TRUE(m_host.WaitConnected()) << "the window did not link to the fixture's pipe";
    }
    void TearDown() override
    {
        m_host.ReleaseHeldNotices();
        m_window.reset();
        engine::SetWaitForTest({});
    }

    suite::TestAppFolder<CPublicConfig> m_appDir;
    CInProcessHost m_host;
    std::unique_ptr<CMainWindow> m_window;
};
