// The common part of the main window's in-process fixtures: the settings
// file kept and put back around each test, the test's own monotonic clock,
// the window with its events to the page taken off as they are queued, and
// the helpers most fixtures use. A fixture that needs more between the steps
// writes its own SetUp/TearDown from the same steps.
#pragma once

#include "CMainWindow.h"

#include "CMultiPlayWndManger.h"
#include "CPublicConfig.h"
#include "LayoutManager.h"
#include "PreviewManager.h"
#include "garrow/GarrowTestHooks.h"
#include "stInitParam.h"
#include "win32/Clock.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CMainWindowTestBase : public ::testing::Test {
protected:
    // The settings file is the program's; each test leaves it as it found it.
    static QString IniPath() { return CPublicConfig::GetInstance()->GetConfigFilePath(); }
    static void Init(stInitParam param) { CPublicConfig::GetInstance()->SetInitParam(param); }

    void SetUp() override
    {
        KeepSettings();
        HoldClock();
        Init(stInitParam());
        OpenWindow();
        m_window->SetLiveStartGapsForTest(1, 1);
        Settle();
    }
    void TearDown() override
    {
        m_window.reset();
        ReleaseClock();
        RestoreSettings();
    }

    // ---- The steps of SetUp and TearDown ----

    // Values set for later are in the file before it is kept or put back.
    void KeepIni()
    {
        CPublicConfig::GetInstance()->FlushPendingWrites();
        QFile ini(IniPath());
        m_savedIni = ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray();
        m_hadIni = ini.exists();
    }
    // Nothing waits for the sound question.
    void KeepSettings()
    {
        KeepIni();
        CPublicConfig::GetInstance()->WriteValue("Ability", "openSound", "1");
    }
    // The file put back is what the next test reads, not a value it refused.
    void RestoreSettings()
    {
        CPublicConfig::GetInstance()->SetInitParam(stInitParam());
        CPublicConfig::GetInstance()->FlushPendingWrites();
        CPublicConfig::GetInstance()->ForgetRefusedWritesForTest();
        QFile ini(IniPath());
        if (!m_hadIni)
            ini.remove();
        else if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
            ini.write(m_savedIni);
    }
    void HoldClock()
    {
        win32::SetTickSourceForTest([this] { return m_now; });
    }
    static void ReleaseClock() { win32::SetTickSourceForTest(nullptr); }
    void MakeWindow()
    {
        m_window = std::make_unique<CMainWindow>();
        m_window->SetEventTapForTest([this](const QString &event) { m_events.push_back(event); });
        m_window->InitMainWindow();
    }
    // As after the page's created-finished call.
    void OpenWindow()
    {
        MakeWindow();
        m_window->m_bCreatedFinished = true;
    }
    void Settle()
    {
        QCoreApplication::processEvents();
        m_events.clear();
        garrow_test::ClearTipHistory();
    }

    // ---- Helpers ----

    CMainWindow &W() { return *m_window; }
    CMultiPlayWndManger &Grid() { return *W().Grid(); }
    PreviewManager &Engine() { return *W().PreviewMgr(); }
    // The first layout kind with `count` windows.
    static int KindWith(int count)
    {
        for (int kind = LayoutManager::kFirstKind; kind <= LayoutManager::kLastKind; ++kind)
            if (LayoutManager::GetWndCount(kind) == count)
                return kind;
        return -1;
    }
    void Layout(int count)
    {
        Grid().SetLayout(KindWith(count), 0);
        Grid().SelectWnd(0, false);
    }
    static QJsonObject Obj(const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }
    // Events of a name, as their arguments.
    std::vector<QJsonObject> Events(const QString &name)
    {
        std::vector<QJsonObject> found;
        for (const QString &e : m_events)
            if (Obj(e).value("eventName").toString() == name)
                found.push_back(Obj(e).value("arguments").toObject());
        return found;
    }
    std::vector<QString> Tips()
    {
        std::vector<QString> texts;
        for (const garrow_test::ShownTip &tip : garrow_test::TipHistory())
            texts.push_back(tip.text);
        return texts;
    }

    // The window's own state, for the cases the page cannot see.
    std::map<int, stCameraInfo> &LiveCameras() { return W().m_mapPreviewCameraInfo; }
    std::map<int, stCameraInfo> &PlaybackCameras() { return W().m_mapPlaybackCameraInfo; }
    // The last start texts the repeat filters compare with.
    std::string &PreviewParam() { return W().m_strPreviewParam; }
    std::string &PlaybackParam() { return W().m_strPlaybackParam; }
    stPlayOperStatus &OperStatus() { return W().m_stPlayOperStatus; }
    int &PlayMode() { return W().m_ePlayMode; }
    bool &PageTurning() { return W().m_bPageTurning; }
    bool &Talking() { return W().m_bTalking; }
    bool &RecordRight() { return W().m_bIsRecord; }
    int &SetPos() { return W().m_iSetPos; }

    std::unique_ptr<CMainWindow> m_window;
    std::vector<QString> m_events;
    uint64_t m_now = 1000000;
    QByteArray m_savedIni;
    bool m_hadIni = false;
};
