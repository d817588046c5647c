// Downloads through the real stack: the simulated cloud in this process, the
// two writers, the player, the keyed databases in a temporary application
// folder. The fixture records notices and log lines and drives the task
// layer's poll from the Qt event loop.
#pragma once

#include "download/engine/Appfun.h"
#include "suite/testing/LogCapture.h"
#include "suite/testing/ScopedEnvironment.h"
#include "suite/testing/SpinUntil.h"
#include "download/engine/CDLConfigOper.h"
#include "download/engine/CDlHooks.h"
#include "download/engine/CDlTaskLayer.h"
#include "download/engine/CTesmarWapper.h"
#include "download/engine/DlTaskInfo.h"
#include "download/engine/RecordFileName.h"
#include "download/engine/SqlMgr.h"
#include "halvane/Catalogue.h"
#include "halvane/HalvaneFaults.h"
#include "halvane/HalvaneSettings.h"
#include "halvane/testing/RecordedDay.h"
#include "tressic/PrivateDir.h"
#include "tressic/Tressic.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The shared wait, with the engine's longer time-out.
inline bool SpinUntil(const std::function<bool()> &cond, int timeoutMs = 30000)
{
    return suite::SpinUntil(cond, timeoutMs);
}

// A QGuiApplication for the whole test program (fonts, native windows).
inline void EnsureGuiApp()
{
    if (QCoreApplication::instance())
        return;
    // The log opens in the user's own folder before a test moves the state
    // folder into its temporary one: a log rolled over there would bring a
    // removed folder back.
    if (qEnvironmentVariableIsEmpty("TRESSIC_LOG_DIR")) {
        std::string why;
        const std::string logs = tressic::EnsureUserStateDir("logs", &why);
        if (!logs.empty())
            qputenv("TRESSIC_LOG_DIR", QByteArray::fromStdString(logs));
    }
    TressicInit(nullptr);
    static int argc = 1;
    static char name[] = "download_engine_tests";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    // As on a small CI machine: no pool task may wait for another.
    QThreadPool::globalInstance()->setMaxThreadCount(2);
}

class DownloadFixture : public ::testing::Test {
protected:
    static constexpr const char *kSerial = "HLVN00000001";

    void SetUp() override
    {
        EnsureGuiApp();
        ASSERT_TRUE(dir.isValid());
        Appfun::SetAppDirForTest(dir.path());
        qputenv("TMPDIR", QFile::encodeName(dir.path() + "/tmp"));
        QDir().mkpath(dir.path() + "/tmp");
        // The plain copies go below the user's state folder: this test's own.
        qputenv("XDG_STATE_HOME", QFile::encodeName(dir.path() + "/state"));
        QDir().mkpath(dir.path() + "/state");
        QDir().mkpath(Folder());
        SqlMgr::releaseInstance();
        ResetRecordFileNamesForTest();
        WriteVorlaIni("0");
        CDLConfigOper::ResetRememberedAddressesForTest();
        halvane::faults::Reset();
        halvane::Catalogue::UseBuiltIn();
        halvane::SetDownloadProcess(true);
        halvane::SetDownloadPace(32);
        ASSERT_EQ(CTesmarWapper::Tesmar_InitLib_SDK("auth", "plat", "appkey"), 0);
        CDlHooks::SetNoticeFunction([this](Pellix::InfoTipsData &tip) {
            std::lock_guard<std::mutex> lock(mutex);
            notices.push_back(tip);
        });
        log.emplace();
        layer = std::make_unique<CDlTaskLayer>();
        QObject::connect(layer.get(), &CDlTaskLayer::signalUpdateTaskProc,
                         [this](quol_downloader::UPDATE_RUNNINGINFO &info, std::string &index) {
                             reports.push_back({index, info});
                         });
    }

    void TearDown() override
    {
        if (layer) {
            layer->StopAllTask();
            layer->WaitForPendingStops(30000);
            layer.reset();
        }
        log.reset();
        CDlHooks::SetNoticeFunction(nullptr);
        CDlHooks::SetFreeSpaceFunction(nullptr);
        halvane::faults::Reset();
        CTesmarWapper::Tesmar_FiniLib_SDK();
        SqlMgr::releaseInstance();
        Appfun::SetAppDirForTest(QString());
    }

    QString Folder() const { return dir.path() + "/videos"; }
    // Where the plain copies go.
    QString TempFolder() const { return RecordTempFolder(); }

    void WriteVorlaIni(const char *debug, const char *mp4 = "1", const QString &platAddr = QString())
    {
        QFile f(dir.path() + "/Vorla.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray text = QByteArray("[Switch]\ndebug=") + debug + "\n[Record]\nstandartmp4=" + mp4 + "\n";
        if (!platAddr.isEmpty())
            text += "[Quvex]\nPlatAddr=" + platAddr.toUtf8() + "\n";
        f.write(text);
    }

    // A local day before today on which the channel has recordings.
    static QDate RecordedDay(const char *serial = kSerial, int channel = 1)
    {
        const time_t noon = halvane::testing::LatestRecordedNoon(*halvane::Catalogue::Current(), serial, channel);
        return noon ? QDateTime::fromSecsSinceEpoch(noon).date() : QDate();
    }

    quol_downloader::DL_TASKINFO Task(const std::string &index, int seconds, const char *serial = kSerial,
                                      int channel = 1, const QString &key = QString())
    {
        quol_downloader::DL_TASKINFO t;
        t.SetTaskIndex(index);
        const QDate day = RecordedDay(serial, channel);
        const QDateTime start(day, QTime(12, 0));
        t.strStartTime = start.toString("yyyy-MM-dd hh:mm:ss");
        t.strEndTime = start.addSecs(seconds).toString("yyyy-MM-dd hh:mm:ss");
        t.strDeviceSerial = serial;
        t.iChannelNo = channel;
        t.strChannelName = QString::fromUtf8("大门1");
        t.strStoreName = QString::fromUtf8("旗舰店");
        t.strSafeKey = key;
        t.AccessToken = "tok-SECRET-0123456789";
        t.AppKey = "app-KEY-9876543210";
        t.strUserName = "tester";
        t.bOpenWater = true;
        t.Width = 320;
        t.Height = 180;
        t.strDownloadPath = Folder();
        t.request.path.strDirectory = Folder();
        return t;
    }

    // Polls the layer every 100 ms until the condition holds.
    bool PollUntil(const std::function<bool()> &cond, int timeoutMs = 60000)
    {
        QElapsedTimer sincePoll;
        sincePoll.start();
        return SpinUntil(
            [&] {
                if (sincePoll.elapsed() >= 100) {
                    layer->GetTaskInfo();
                    sincePoll.restart();
                }
                return cond();
            },
            timeoutMs);
    }

    std::vector<int> StatusesOf(const std::string &index) const
    {
        std::vector<int> out;
        for (const auto &r : reports)
            if (r.first == index)
                out.push_back(r.second.iDlstatus);
        return out;
    }

    bool Reported(const std::string &index, int status) const
    {
        for (const auto &r : reports)
            if (r.first == index && r.second.iDlstatus == status)
                return true;
        return false;
    }

    // Why the task's failed report says it failed.
    QString FailReason(const std::string &index) const
    {
        for (const auto &r : reports)
            if (r.first == index && r.second.iDlstatus == quol_downloader::DL_STATUS_FAILED)
                return r.second.failReason;
        return QString();
    }

    // The target path of the task's final report.
    QString ReportedPath(const std::string &index) const
    {
        for (const auto &r : reports)
            if (r.first == index && r.second.iDlstatus == quol_downloader::DL_STATUS_REPORTED)
                return r.second.message;
        return QString();
    }

    std::vector<QString> NoticeTexts()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<QString> out;
        for (const auto &n : notices)
            out.push_back(n.strInfo);
        return out;
    }

    bool HasNotice(const QString &prefix)
    {
        for (const QString &n : NoticeTexts())
            if (n.startsWith(prefix))
                return true;
        return false;
    }

    std::string Log() { return log ? log->Text() : std::string(); }

    // The caller's folders, which the next test finds again.
    const suite::ScopedEnvironment saved = suite::ScopedEnvironment::Keeping({"TMPDIR", "XDG_STATE_HOME"});
    QTemporaryDir dir;
    std::unique_ptr<CDlTaskLayer> layer;
    std::mutex mutex;
    std::vector<Pellix::InfoTipsData> notices;
    std::optional<suite::LogCapture> log;
    std::vector<std::pair<std::string, quol_downloader::UPDATE_RUNNINGINFO>> reports;
};
