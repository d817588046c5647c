// A main window in the test process, linked over a real pipe to the
// in-process fixture, with an application folder of its own.
#pragma once

#include "CInProcessHost.h"

#include "CMainWindow.h"
#include "win32/Process.h"
#include "win32/Profile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class InProcessWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_appDir.isValid());
        win32::SetAppDirForTest(m_appDir.path().toStdString());
        // Answered before, so the start-up sound question waits for no click.
        win32::WritePrivateProfileString("Ability", "openSound", "1",
                                         (m_appDir.path() + "/Vorla.ini").toUtf8().constData());
        ASSERT_TRUE(m_host.IsServing());
        m_window = std::make_unique<CMainWindow>();
        ASSERT_TRUE(m_host.WaitConnected()) << "the window did not link to the fixture's pipe";
    }
    void TearDown() override
    {
        m_host.ReleaseHeldNotices();
        m_window.reset();
    }

    QTemporaryDir m_appDir;
    CInProcessHost m_host;
    std::unique_ptr<CMainWindow> m_window;
};
