// The download hand-off and the download messages of the main window, in
// process and offscreen: the range dialog, the task as the download
// program's intake reads it, the allowed times of its days, the retries
// while the program is missing, the bounded send, the messages of the
// window's download session and the stop question; and, on the real engine
// over the simulated cloud, the playing channel's data coming back from the
// engine into the task. The download program is played by a small receiver
// on the window-message link.
#include "MainWindowTestBase.h"

#include "CBusiness.h"
#include "CDownloadHandOff.h"
#include "CLimitedRequests.h"
#include "win32/Clock.h"
#include "win32/Process.h"
#include "CMultiPlayWndManger.h"
#include "CProgramLauncher.h"
#include "CPublicConfig.h"
#include "CloudAddress.h"
#include "DownloadTimeCheck.h"
#include "LayoutManager.h"
#include "MsgBoxPop.h"
#include "PreviewManager.h"
#include "QtQDownloadClass.h"
#include "SimulatedPlayback.h"
#include "proto/TaskIntakeKeys.h"
#include "brantel/CCalendarWidget.h"
#include "brantel/CDateEdit.h"
#include "brantel/CDialogWithBottom.h"
#include "brantel/testing/DayCellMarks.h"
#include "garrow/GarrowInterface.h"
#include "garrow/GarrowTestHooks.h"
#include "suite/testing/BusyMachine.h"
#include "stInitParam.h"
#include "mossen/UnixSocket.h"
#include "suite/UniqueFd.h"
#include "suite/testing/GuiThreadHold.h"
#include "suite/testing/LogCapture.h"
#include "suite/testing/SpinUntil.h"
#include "suite/testing/TestAppFolder.h"
#include "tressic/Tressic.h"
#include "win32/WindowMessage.h"
#include "win32/WindowMessageReceiver.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QWindow>
#include <QScreen>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QStyle>
#include <QStyleOptionButton>
#include <QRadioButton>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

const char kAppKey[] = "APPKEY-0123456789";
const char kToken[] = "TOKEN-0123456789";
const char kStreamKey[] = "STREAMKEY-0123456789";
const char kUser[] = "watermark-user-alice";

// Plays the download program's window: takes every task message it gets.
class Receiver : public QWidget {
public:
    struct Message {
        quint64 code;
        quint64 wParam;
        QByteArray data;
    };
    Receiver()
    {
        setWindowTitle(QStringLiteral("下载中心"));
        win32::WindowMessageReceiver::Attach(this);
    }
    std::vector<Message> messages;

protected:
    bool nativeEvent(const QByteArray &type, void *message, long *result) override
    {
        const auto *msg = static_cast<const win32::MSG *>(message);
        if (type == "windows_generic_MSG" && msg->message == win32::WM_COPYDATA) {
            const auto *cds = reinterpret_cast<const win32::COPYDATASTRUCT *>(msg->lParam);
            messages.push_back(
                {cds->dwData, msg->wParam, QByteArray(static_cast<const char *>(cds->lpData), int(cds->cbData))});
        }
        return QWidget::nativeEvent(type, message, result);
    }
};

class RecordingLauncher : public CProgramLauncher {
public:
    QStringList started;
    bool Start(const QString &program, const QStringList &args, const QString &) override
    {
        EXPECT_TRUE(args.isEmpty());
        started << program;
        return starts;
    }
    bool starts = true;
};

// A window on the link that takes a connection and never replies.
class SilentWindow {
public:
    explicit SilentWindow(const std::string &path)
    {
        m_fd.Reset(::socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
        ::unlink(path.c_str());
        m_ok =
            ::bind(m_fd.Get(), reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0 && ::listen(m_fd.Get(), 8) == 0;
        m_path = path;
    }
    ~SilentWindow() { ::unlink(m_path.c_str()); }
    bool ok() const { return m_ok; }
    // Connections nobody takes until the queue is full (a stopped program).
    void FillQueue()
    {
        for (bool busy = false; !busy && m_queued.size() < 1000;)
            m_queued.emplace_back(ipc::ConnectUnixSocketWithin(m_path, 0, nullptr, &busy));
    }
    // Frees whoever waits to connect.
    void Close() { m_fd.Reset(); }

private:
    std::vector<suite::UniqueFd> m_queued;
    suite::UniqueFd m_fd;
    bool m_ok = false;
    std::string m_path;
};

} // namespace

class CMainWindowDownloadTest : public CMainWindowTestBase {
protected:
    CMainWindowDownloadTest() { m_now = 5000000; }
    static CPublicConfig *Config() { return CPublicConfig::GetInstance(); }
    void SetUp() override
    {
        ASSERT_TRUE(m_linkDir.isValid());
        win32::SetWindowMessageDirectoryForTest(m_linkDir.path().toStdString());
        HoldClock();
        KeepIni();
        Config()->WriteValue("Ability", "openSound", "0");
        Config()->WriteConfigFile("Quvex", "AuthAddr", "");
        Config()->WriteConfigFile("Quvex", "PlatAddr", "");
        Init(QString(), QStringLiteral("https://auth.example.com"));
        m_log.emplace();
        MakeWindow();
        m_window->SetDownloaderLauncherForTest(&m_launcher);
        ASSERT_TRUE(W().DownloadHandOff());
        W().DownloadHandOff()->SetRetryInterval(1);
        Settle();
    }
    void TearDown() override
    {
        m_window.reset();
        m_log.reset();
        ReleaseClock();
        win32::SetWindowMessageDirectoryForTest(std::string());
        RestoreSettings();
    }
    void Init(const QString &type, const QString &authAddr)
    {
        stInitParam p;
        p.type = type;
        p.appKey = kAppKey;
        p.accessToken = kToken;
        p.quvexToken = kToken;
        p.userName = kUser;
        p.platformId = "PLATFORM-7";
        p.authAddr = authAddr;
        p.platAddr = "https://plat.example.com";
        Config()->SetInitParam(p);
        if (m_window)
            InitType() = type;
    }
    bool &IsRecord() { return m_window->m_bIsRecord; }
    QPointer<Brantel::CDialogWithBottom> &RangeDlg() { return m_window->m_pDateRangeDlg; }
    bool &RangeShown() { return m_window->m_bDateRangeDlgShow; }
    QPointer<DownloadTimeCheck> &RangeCheck() { return m_window->m_pDownloadTimeCheck; }
    QJsonObject &StoredTask() { return m_window->m_jsonDownloadTask; }
    std::map<int, stCameraInfo> &PlaybackCams() { return m_window->m_mapPlaybackCameraInfo; }
    QString &InitType() { return m_window->m_strInitType; }
    CLimitedRequests &Pending() { return m_window->m_mapLimitedObj; }
    bool &Downloading() { return m_window->m_bDownloading; }
    int &DownloadWnd() { return m_window->m_iDownloadWndIndex; }
    QtQDownloadClass &DownloadClass() { return m_window->m_qDownloadClass; }
    MsgBoxPop *&Notice() { return m_window->m_pMsgBoxPop; }
    void PlaybackChannel(int index, int deviceClass)
    {
        stCameraInfo c;
        c.strDeviceSerial = "SER9";
        c.iChannelNo = 3;
        c.iDeviceClass = deviceClass;
        c.strChannelId = "chan-9";
        c.strChannelCode = "GB-0009";
        PlaybackCams()[index] = c;
    }
    void Answer(const char *start, const char *end, int index = 0)
    {
        W().slot_StartQDownload(start, end, "store", "door", "SER9", kStreamKey, 3, index);
    }
    bool HasTip(const QString &text)
    {
        const auto tips = Tips();
        return std::find(tips.begin(), tips.end(), text) != tips.end();
    }
    std::vector<int> DownloadStates()
    {
        std::vector<int> states;
        for (const QString &e : m_events) {
            const QJsonObject o = QJsonDocument::fromJson(e.toUtf8()).object();
            if (o.value("eventName").toString() == "FireDownloadState")
                states.push_back(o.value("arguments").toObject().value("state").toInt());
        }
        return states;
    }
    // The page answers the window's allowed-time request of a day.
    void AnswerDay(const QDate &day, const RecordFrameVector &allowed, int index = 0)
    {
        QString request;
        QString url;
        CBusiness::GetInstance()->GetLimitedRecord_url(index, QDateTime(day, QTime(0, 0)), PlaybackCams(), request,
                                                       url);
        ASSERT_FALSE(url.isEmpty());
        EXPECT_GT(Pending().Answer(url, allowed), 0);
    }
    static QJsonObject Task(const Receiver::Message &m) { return QJsonDocument::fromJson(m.data).object(); }
    static time_t At(const char *text) { return QDateTime::fromString(text, "yyyy-MM-dd hh:mm:ss").toSecsSinceEpoch(); }

    // The window with its tips, as the user sees them, written beside the
    // test as screenshots/<name>: from the screen on an X server, else drawn
    // together.
    void SaveWindowWithTips(const QString &name)
    {
        QList<QWidget *> tips;
        for (QWidget *tip : QApplication::topLevelWidgets())
            if (tip->objectName() == QLatin1String("GarrowTip") && tip->isVisible())
                tips << tip;
        QImage shot;
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            ASSERT_TRUE(suite::SpinUntil([&] {
                bool exposed = W().windowHandle() && W().windowHandle()->isExposed();
                for (QWidget *tip : tips)
                    exposed = exposed && tip->windowHandle() && tip->windowHandle()->isExposed();
                return exposed;
            }));
            const QRect place(W().mapToGlobal(QPoint(0, 0)), W().size());
            shot = QGuiApplication::primaryScreen()
                       ->grabWindow(0, place.x(), place.y(), place.width(), place.height())
                       .toImage();
        } else {
            shot = W().grab().toImage();
            QPainter p(&shot);
            for (QWidget *tip : tips)
                p.drawImage(W().mapFromGlobal(tip->geometry().topLeft()), tip->grab().toImage());
        }
        const QString dir = QDir::currentPath() + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        EXPECT_TRUE(shot.save(dir + QLatin1Char('/') + name));
    }

    QTemporaryDir m_linkDir;
    RecordingLauncher m_launcher;
    std::optional<suite::LogCapture> m_log;
};

// ---- The range dialog ----

TEST_F(CMainWindowDownloadTest, WithoutTheRecordRightOnlyTheTip)
{
    IsRecord() = false;
    W().OnMenuStartDownload(0);
    EXPECT_TRUE(HasTip(QStringLiteral("当前账号无下载录像权限!")));
    EXPECT_FALSE(RangeDlg());
    garrow_test::ClearTipHistory();
    Receiver receiver;
    Answer("2026-03-01 10:00:00", "2026-03-01 10:05:00");
    EXPECT_TRUE(HasTip(QStringLiteral("当前账号无下载录像权限!")));
    EXPECT_TRUE(StoredTask().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_TRUE(receiver.messages.empty());
}

TEST_F(CMainWindowDownloadTest, TheRangeDialogIsMadeOnceAndAsksForTheMonthsDays)
{
    W().CreatePlaybackToolBar();
    PlaybackChannel(0, 0);
    W().OnMenuStartDownload(0);
    Brantel::CDialogWithBottom *dialog = RangeDlg();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(RangeShown());
    EXPECT_EQ(dialog->size(), QSize(680, 412));
    EXPECT_EQ(dialog->Title(), QStringLiteral("下载录像"));
    EXPECT_EQ(dialog->GetConfirmBtn()->text(), QStringLiteral("确认"));
    EXPECT_EQ(dialog->GetCancelBtn()->text(), QStringLiteral("取消"));
    EXPECT_EQ(dialog->GetConfirmBtn()->styleSheet(),
              QStringLiteral("border:1px solid #777777;border-radius:2px;color:#ffffff"));
    EXPECT_FALSE(dialog->isModal());
    ASSERT_TRUE(RangeCheck());
    EXPECT_LE(RangeCheck()->End(), QDateTime::currentDateTime().addSecs(1)) << "start adjusted";
    bool askedDays = false;
    for (const QString &e : m_events)
        askedDays |= e.contains("SER9");
    EXPECT_TRUE(askedDays) << "the month's record days are asked for";

    W().OnMenuStartDownload(0);
    EXPECT_EQ(RangeDlg(), dialog);
    dialog->GetCancelBtn()->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(RangeShown());
    W().OnMenuStartDownload(0);
    EXPECT_EQ(RangeDlg(), dialog) << "reused";
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(CMainWindowDownloadTest, ARangeStartsTheMissingDownloadProgramThroughTheLauncher)
{
    W().SlotDateTimeRange(QDateTime::currentDateTime().addSecs(-600), QDateTime::currentDateTime().addSecs(-300));
    ASSERT_EQ(m_launcher.started.size(), 1);
    EXPECT_TRUE(m_launcher.started.first().endsWith("/Downloader"));
    EXPECT_TRUE(Downloading());

    Receiver receiver;
    W().SlotDateTimeRange(QDateTime::currentDateTime().addSecs(-600), QDateTime::currentDateTime().addSecs(-300));
    EXPECT_EQ(m_launcher.started.size(), 1) << "not started while its window is there";
}

// A program started for an earlier range that is still coming up (running,
// its window not yet served) is not started a second time; once it is gone
// the next range starts it again.
TEST_F(CMainWindowDownloadTest, ADownloadProgramStillComingUpIsNotStartedAgain)
{
    const suite::TestAppFolder<CPublicConfig> app;
    ASSERT_TRUE(app.IsValid());
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), app.Path() + "/Downloader"));
    QProcess comingUp;
    comingUp.start(app.Path() + "/Downloader", {QStringLiteral("60")});
    ASSERT_TRUE(comingUp.waitForStarted());

    const QDateTime now = QDateTime::currentDateTime();
    W().SlotDateTimeRange(now.addSecs(-600), now.addSecs(-300));
    EXPECT_TRUE(m_launcher.started.isEmpty()) << m_launcher.started.join(", ").toStdString();

    comingUp.kill();
    ASSERT_TRUE(comingUp.waitForFinished());
    W().SlotDateTimeRange(now.addSecs(-600), now.addSecs(-300));
    EXPECT_EQ(m_launcher.started, QStringList({app.Path() + "/Downloader"}));
}

// A download program that cannot start is said at once in the failure tip,
// with why, as the playback bar's download-centre button says it.
TEST_F(CMainWindowDownloadTest, ADownloadProgramThatDoesNotStartIsSaidAtOnce)
{
    m_launcher.starts = false;
    W().SlotDateTimeRange(QDateTime::currentDateTime().addSecs(-600), QDateTime::currentDateTime().addSecs(-300));
    ASSERT_EQ(m_launcher.started.size(), 1);
    // The test's application folder holds no download program.
    EXPECT_TRUE(HasTip(QStringLiteral("未找到下载器，请重新安装客户端")));
    EXPECT_EQ(garrow_test::TipHistory().back().kind, GarrowInterface::kTipFailure);
}

// ---- The task ----

TEST_F(CMainWindowDownloadTest, TheTaskReachesTheReceiverAsItsIntakeReadsIt)
{
    struct Case {
        int deviceClass;
        const char *platid, *code;
    } cases[] = {{0, "", ""}, {1, "PLATFORM-7", "GB-0009"}};
    Receiver receiver;
    for (const Case &c : cases) {
        receiver.messages.clear();
        PlaybackChannel(0, c.deviceClass);
        Answer("2026-03-01 10:00:00", "2026-03-01 10:05:00");
        ASSERT_TRUE(suite::SpinUntil([&] { return !receiver.messages.empty(); }));
        const Receiver::Message &m = receiver.messages.front();
        EXPECT_EQ(m.code, 19801u);
        EXPECT_EQ(m.wParam, quint64(W().effectiveWinId()));
        EXPECT_FALSE(m.data.endsWith('\0'));
        const QJsonObject task = Task(m);
        EXPECT_EQ(task.size(), 24);
        for (const download_intake::IntakeKey &key : download_intake::kIntakeKeys) {
            const QJsonValue v = task.value(QLatin1String(key.name));
            SCOPED_TRACE(key.name);
            switch (key.type) {
            case download_intake::KeyType::Text:
                EXPECT_TRUE(v.isString());
                break;
            case download_intake::KeyType::Integer:
                EXPECT_TRUE(v.isDouble());
                break;
            case download_intake::KeyType::Boolean:
                EXPECT_TRUE(v.isBool());
                break;
            case download_intake::KeyType::Array:
                EXPECT_TRUE(v.isArray());
                break;
            }
            if (key.use == download_intake::KeyUse::Required) {
                EXPECT_FALSE(v.toString().isEmpty());
            }
        }
        EXPECT_EQ(task.value("strPlatid").toString(), c.platid);
        EXPECT_EQ(task.value("strGBChannelCode").toString(), c.code);
        EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(task.value("strTaskIndex").toString()).hasMatch());
        EXPECT_FALSE(task.value("bSupportFastDownload").toBool()) << "no download capability";
        EXPECT_EQ(task.value("Width").toInt(), 0) << "no picture size without a playing window";
        EXPECT_EQ(task.value("videoType").toInt(), W().Grid()->GetWndRecordType(0));
        EXPECT_EQ(task.value("strSafeKey").toString(), kStreamKey);
        EXPECT_EQ(task.value("LimitTime").toArray().size(), 0) << "outside vashe: at once, no limits";
    }
    // Sent and forgotten; the page has the control log.
    ASSERT_TRUE(suite::SpinUntil([&] { return StoredTask().isEmpty(); }));
    EXPECT_EQ(receiver.messages.size(), 1u);
    W().StartDownload();
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.messages.size(), 1u) << "never sent twice";

    // The log names the task but holds no secret.
    EXPECT_TRUE(m_log->Contains("SendMessage"));
    for (const char *secret : {kAppKey, kToken, kStreamKey, kUser})
        EXPECT_FALSE(m_log->Contains(secret)) << secret;
    EXPECT_EQ(Config()->ReadConfigFile("Quvex", "AuthAddr", ""), QStringLiteral("https://auth.example.com"));
}

TEST_F(CMainWindowDownloadTest, AnAddressFailingTheRuleIsNeverWritten)
{
    Init(QString(), QStringLiteral("http://auth.example.com"));
    Config()->WriteConfigFile("Quvex", "AuthAddr", "");
    Receiver receiver;
    PlaybackChannel(0, 0);
    Answer("2026-03-01 10:00:00", "2026-03-01 10:05:00");
    ASSERT_TRUE(suite::SpinUntil([&] { return !receiver.messages.empty(); }));
    EXPECT_EQ(Config()->ReadConfigFile("Quvex", "AuthAddr", ""), DefaultCloudAuthAddr());
    EXPECT_EQ(Config()->ReadConfigFile("Quvex", "PlatAddr", ""), QStringLiteral("https://plat.example.com"));
    EXPECT_EQ(Task(receiver.messages.front()).value("QUVEXAuthAddr").toString(), DefaultCloudAuthAddr());
}

TEST_F(CMainWindowDownloadTest, OneDayOfVasheWaitsForItsAnswer)
{
    Init("vashe", "https://auth.example.com");
    Receiver receiver;
    PlaybackChannel(0, 0);
    Answer("2026-03-01 10:00:00", "2026-03-01 10:05:00");
    ASSERT_EQ(Pending().PendingCount(), 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(receiver.messages.empty()) << "not before the answer";

    stRecordFrame allowed;
    allowed.tStartTime = At("2026-03-01 09:00:00");
    allowed.tEndTime = At("2026-03-01 11:00:00");
    AnswerDay(QDate(2026, 3, 1), {allowed});
    ASSERT_TRUE(suite::SpinUntil([&] { return !receiver.messages.empty(); }));
    const QJsonArray limits = Task(receiver.messages.front()).value("LimitTime").toArray();
    ASSERT_EQ(limits.size(), 1);
    EXPECT_EQ(limits[0].toObject().value("Limited_start").toVariant().toLongLong(), allowed.tStartTime);
    EXPECT_EQ(limits[0].toObject().value("Limited_end").toVariant().toLongLong(), allowed.tEndTime);
}

TEST_F(CMainWindowDownloadTest, TwoDaysOfVasheGoOnceAfterTheLastEnds)
{
    Init("vashe", "https://auth.example.com");
    Receiver receiver;
    PlaybackChannel(0, 0);
    Answer("2026-03-01 23:50:00", "2026-03-02 00:20:00");
    ASSERT_EQ(Pending().PendingCount(), 2);

    stRecordFrame allowed;
    allowed.tStartTime = At("2026-03-01 23:55:00");
    allowed.tEndTime = At("2026-03-01 23:59:00");
    AnswerDay(QDate(2026, 3, 1), {allowed});
    QCoreApplication::processEvents();
    EXPECT_TRUE(receiver.messages.empty());
    // The second day's request times out: it ends without restriction.
    m_now += CLimitedRequests::kDefaultTimeoutMs + 1;
    W().CheckLimitedTimeouts();
    ASSERT_TRUE(suite::SpinUntil([&] { return !receiver.messages.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.messages.size(), 1u) << "sent once";
    EXPECT_EQ(Pending().PendingCount(), 0);

    const QJsonArray limits = Task(receiver.messages.front()).value("LimitTime").toArray();
    ASSERT_EQ(limits.size(), 2);
    EXPECT_EQ(limits[0].toObject().value("Limited_start").toVariant().toLongLong(), allowed.tStartTime);
    EXPECT_EQ(limits[1].toObject().value("Limited_start").toVariant().toLongLong(), At("2026-03-02 00:00:00"));
    EXPECT_EQ(limits[1].toObject().value("Limited_end").toVariant().toLongLong(), At("2026-03-02 23:59:59"));
}

// ---- The download program missing or slow ----

TEST_F(CMainWindowDownloadTest, MissingDownloadProgramRetriesThenTipsAndKeepsTheTask)
{
    PlaybackChannel(0, 0);
    Answer("2026-03-01 10:00:00", "2026-03-01 10:05:00");
    ASSERT_TRUE(suite::SpinUntil([&] { return HasTip(QStringLiteral("下载器未启动")); }));
    EXPECT_EQ(W().DownloadHandOff()->FailedSearches(), CDownloadHandOff::kRetryCount + 1);
    EXPECT_FALSE(StoredTask().isEmpty()) << "kept while the program is missing";

    // It comes up later: the kept task goes once.
    Receiver receiver;
    W().StartDownload();
    ASSERT_TRUE(suite::SpinUntil([&] { return !receiver.messages.empty(); }));
    EXPECT_TRUE(suite::SpinUntil([&] { return StoredTask().isEmpty(); }));
}

TEST_F(CMainWindowDownloadTest, TheDownloadStateEndsWithTheHandOffSentOrNot)
{
    PlaybackChannel(0, 0);
    for (bool receiverThere : {true, false}) {
        SCOPED_TRACE(receiverThere);
        std::unique_ptr<Receiver> receiver(receiverThere ? new Receiver : nullptr);
        Downloading() = true; // a confirmed range
        DownloadWnd() = 0;
        m_events.clear();
        Answer("2026-03-01 10:00:00", "2026-03-01 10:05:00");
        EXPECT_TRUE(Downloading()) << "running until the hand-off ends";
        ASSERT_TRUE(suite::SpinUntil([&] { return !Downloading(); }));
        EXPECT_EQ(DownloadWnd(), -1);
        EXPECT_EQ(DownloadStates(), std::vector<int>{0});
        if (receiver)
            EXPECT_EQ(receiver->messages.size(), 1u);
        else
            EXPECT_TRUE(HasTip(QStringLiteral("下载器未启动")));
        StoredTask() = QJsonObject();
    }
}

TEST_F(CMainWindowDownloadTest, AWindowAppearingAtTheFifthRetryGetsOneSend)
{
    W().DownloadHandOff()->SetRetryInterval(20);
    PlaybackChannel(0, 0);
    std::unique_ptr<Receiver> receiver;
    Answer("2026-03-01 10:00:00", "2026-03-01 10:05:00");
    ASSERT_TRUE(suite::SpinUntil([&] {
        if (!receiver && W().DownloadHandOff()->FailedSearches() >= 5)
            receiver = std::make_unique<Receiver>();
        return receiver && !receiver->messages.empty();
    }));
    EXPECT_LE(W().DownloadHandOff()->FailedSearches(), 6);
    EXPECT_FALSE(W().DownloadHandOff()->IsRetrying());
    EXPECT_EQ(receiver->messages.size(), 1u);
    EXPECT_FALSE(HasTip(QStringLiteral("下载器未启动")));
}

TEST_F(CMainWindowDownloadTest, AReceiverHoldingItsReplyNeitherBlocksTheWindowNorKeepsTheSend)
{
    SilentWindow silent(win32::WindowMessageSocketPath("下载中心"));
    ASSERT_TRUE(silent.ok());
    W().DownloadHandOff()->SetSendTimeout(300);
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    PlaybackChannel(0, 0);
    Answer("2026-03-01 10:00:00", "2026-03-01 10:05:00");
    EXPECT_TRUE(W().DownloadHandOff()->IsSending());
    ASSERT_TRUE(suite::SpinUntil([&] { return !W().DownloadHandOff()->IsSending(); }));
    EXPECT_GT(ticks, 5) << "the GUI thread's timer fired during the send";
    EXPECT_FALSE(StoredTask().isEmpty()) << "a failed send keeps the task";
    EXPECT_TRUE(m_log->Contains("not confirmed by the download program"));
}

// A stopped download program: its window's socket is there with a full
// queue nobody takes. The range's look-up and the hand-off's search return
// at once (a watchdog would free them), the program is not started again,
// and the send ends at its bound as not confirmed; the GUI thread is
// never held longer than a busy machine's lateness meanwhile.
TEST_F(CMainWindowDownloadTest, AStoppedDownloadProgramNeverHoldsTheWindow)
{
    SilentWindow stopped(win32::WindowMessageSocketPath("下载中心"));
    ASSERT_TRUE(stopped.ok());
    stopped.FillQueue();
    const int sendBound = 300;
    W().DownloadHandOff()->SetSendTimeout(sendBound);
    const suite::GuiThreadHold hold;
    QElapsedTimer sending;
    std::promise<void> returned;
    std::atomic<bool> freed{false};
    std::thread watchdog([&, done = returned.get_future()] {
        if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            freed = true;
            stopped.Close();
        }
    });
    PlaybackChannel(0, 0);
    const QDateTime now = QDateTime::currentDateTime();
    W().SlotDateTimeRange(now.addSecs(-600), now.addSecs(-300));
    sending.start();
    Answer("2026-03-01 10:00:00", "2026-03-01 10:05:00");
    returned.set_value();
    watchdog.join();
    EXPECT_FALSE(freed) << "the window waited for the stopped program";
    EXPECT_TRUE(m_launcher.started.isEmpty()) << "its window is there";
    ASSERT_TRUE(suite::SpinUntil([&] { return !W().DownloadHandOff()->IsSending(); }));
    EXPECT_LE(sending.elapsed(), sendBound + suite::kBusyMachineLateness.count()) << "the send outlived its bound";
    EXPECT_LE(hold.Longest().count(), suite::kBusyMachineLateness.count()) << "ms the GUI thread was held";
    EXPECT_FALSE(StoredTask().isEmpty()) << "a failed send keeps the task";
    EXPECT_TRUE(m_log->Contains("not confirmed by the download program"));
}

// The video program quits while the hand-off still looks for the download
// program's window: the task is reported as not delivered, in the tip and
// the log, not dropped without a word.
TEST_F(CMainWindowDownloadTest, AHandOffStillWaitingAtQuitIsReportedNotDelivered)
{
    W().DownloadHandOff()->SetRetryInterval(60000);
    PlaybackChannel(0, 0);
    Answer("2026-03-01 10:00:00", "2026-03-01 10:05:00");
    ASSERT_TRUE(W().DownloadHandOff()->IsRetrying());
    m_window.reset();
    EXPECT_TRUE(HasTip(QStringLiteral("下载器未启动")));
    EXPECT_TRUE(m_log->Contains("download task not delivered")) << m_log->Text();
}

// Ten ranges picked one after the other while the download program is
// stopped (its window's socket there, nobody taking what comes): each ends
// handed over or reported. The first one's send ends unconfirmed, at its
// bound or, at quit, cancelled after the hand-off's short wait (the host
// kills a program that takes long to quit); the nine behind it are reported
// without waiting out a bound each. Each range is told on screen in the
// failure look, the ten gathered into one tip that counts them. The
// window's download state ends once, with the last.
TEST_F(CMainWindowDownloadTest, TenRangesBehindAStoppedDownloadProgramEachEndHandedOverOrReported)
{
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit at once" : "left running");
        if (!m_window) {
            MakeWindow();
            m_window->SetDownloaderLauncherForTest(&m_launcher);
        }
        SilentWindow stopped(win32::WindowMessageSocketPath("下载中心"));
        ASSERT_TRUE(stopped.ok());
        // Long enough for every range to come back from the engine before
        // the first send runs out; at quit, the send's bound as set up.
        W().DownloadHandOff()->SetSendTimeout(quit ? CDownloadHandOff::kDefaultSendTimeoutMs : 2000);
        Settle();
        m_log->Clear();
        // The tip of the round before has gone.
        m_now += CNotHandedOverTip::kTipMs;
        if (!quit) {
            // Shown, so that its tips stand over it (for the screenshot).
            W().resize(1280, 800);
            W().show();
        }
        PlaybackChannel(0, 0);
        const QDateTime now = QDateTime::currentDateTime();
        // As the dialog gives them: each range's task comes from the window's
        // engine.
        for (int range = 0; range < 10; ++range)
            W().SlotDateTimeRange(now.addSecs(-600 + range * 10), now.addSecs(-300 + range * 10));
        ASSERT_TRUE(suite::SpinUntil([&] {
            return W().DownloadHandOff()->IsSending() && W().DownloadHandOff()->WaitingBehind() == 9;
        })) << "one send under way, nine ranges behind it";
        EXPECT_TRUE(m_launcher.started.isEmpty()) << "its window is there";
        const auto count = [this](const char *text) { return int(m_log->Count(text)); };
        if (quit) {
            QElapsedTimer quitting;
            quitting.start();
            m_window.reset();
            EXPECT_LE(quitting.elapsed(), 200 + suite::kBusyMachineLateness.count())
                << "ms the quit waited for the stopped program";
        } else {
            ASSERT_TRUE(suite::SpinUntil([&] { return count("not confirmed") > 0; }));
        }
        EXPECT_EQ(count("not confirmed by the download program"), 1) << "only the first one was sent";
        EXPECT_EQ(count("download task not delivered"), 9);
        const std::vector<garrow_test::ShownTip> tips = garrow_test::TipHistory();
        ASSERT_EQ(tips.size(), 10u) << "the tip shows again with each range";
        for (const garrow_test::ShownTip &tip : tips)
            EXPECT_EQ(tip.kind, GarrowInterface::kTipFailure) << tip.text.toStdString();
        EXPECT_EQ(tips.back().text, QStringLiteral("下载器未响应\n1段录像未确认交给下载器\n9段录像未交给下载器"));
        if (!quit) {
            EXPECT_FALSE(Downloading());
            EXPECT_EQ(DownloadStates(), std::vector<int>{0}) << "the state ends once, with the last range";
            SaveWindowWithTips(QStringLiteral("download-ranges-not-handed-over-tip.png"));
        }
    }
}

// Two ranges that did not reach the download program, told a moment apart,
// and a tip of the window at the same time: on screen the ranges' tip
// counts both, in the failure look, and the window's tip stands beside it,
// neither hiding the other (written beside the test as screenshots/).
TEST_F(CMainWindowDownloadTest, TipsThatComeTogetherAreAllSeen)
{
    // Tips of the tests before, shown through the process's own interface.
    garrow_test::ExpireVisibleTips();
    W().resize(1280, 800);
    W().show();
    PlaybackChannel(0, 0);
    for (const char *start : {"2026-03-01 10:00:00", "2026-03-01 10:10:00"}) {
        const size_t told = garrow_test::TipHistory().size();
        Answer(start, "2026-03-01 10:15:00");
        ASSERT_TRUE(suite::SpinUntil([&] { return garrow_test::TipHistory().size() > told; })) << start;
    }
    Downloading() = true;
    emit DownloadClass().sigMsgHandle(3, 0, QByteArray());
    QCoreApplication::processEvents();
    const std::vector<garrow_test::ShownTip> shown = garrow_test::VisibleTips();
    ASSERT_EQ(shown.size(), 2u);
    const auto ranges = std::find_if(shown.begin(), shown.end(), [](const garrow_test::ShownTip &tip) {
        return tip.text == QStringLiteral("下载器未启动\n2段录像未交给下载器");
    });
    ASSERT_NE(ranges, shown.end()) << shown[0].text.toStdString() << " / " << shown[1].text.toStdString();
    EXPECT_EQ(ranges->kind, GarrowInterface::kTipFailure);
    EXPECT_FALSE(shown[0].geometry.intersects(shown[1].geometry)) << "one tip hides the other";

    SaveWindowWithTips(QStringLiteral("download-not-handed-over-tips.png"));
    garrow_test::ExpireVisibleTips();
}

// Ten ranges picked one after the other for the "vashe" type, each waiting
// for the page's allowed times: a range still waiting when the next one
// comes gives way to it and is reported in the log and, in the failure
// look, in the tip of such ranges; the last one goes once its day is
// answered, or is reported the same way at quit.
TEST_F(CMainWindowDownloadTest, TenRangesWaitingForThePagesAllowedTimesEachEndHandedOverOrReported)
{
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit before the answer" : "the last one answered");
        if (!m_window) {
            MakeWindow();
            m_window->SetDownloaderLauncherForTest(&m_launcher);
        }
        Init("vashe", "https://auth.example.com");
        Receiver receiver;
        Settle();
        m_log->Clear();
        m_now += CNotHandedOverTip::kTipMs;
        PlaybackChannel(0, 0);
        for (int range = 0; range < 10; ++range) {
            const QByteArray begin = QStringLiteral("2026-03-01 10:%1:00").arg(range, 2, 10, QChar('0')).toUtf8();
            const QByteArray end = QStringLiteral("2026-03-01 10:%1:30").arg(range, 2, 10, QChar('0')).toUtf8();
            Answer(begin.constData(), end.constData());
        }
        EXPECT_EQ(Pending().PendingCount(), 1) << "only the last one's day is asked for";
        const auto count = [this](const char *text) { return int(m_log->Count(text)); };
        const auto lastTip = [] {
            const auto tips = garrow_test::TipHistory();
            return tips.empty() ? garrow_test::ShownTip() : tips.back();
        };
        EXPECT_EQ(count("download task not delivered"), 9);
        EXPECT_EQ(garrow_test::TipHistory().size(), 9u);
        EXPECT_EQ(lastTip().kind, GarrowInterface::kTipFailure);
        EXPECT_EQ(lastTip().text, QStringLiteral("9段录像已由新选的时段取代"));
        if (quit) {
            m_window.reset();
            EXPECT_EQ(count("download task not delivered"), 10);
            EXPECT_EQ(lastTip().text, QStringLiteral("1段录像未交给下载器\n9段录像已由新选的时段取代"));
            EXPECT_EQ(lastTip().kind, GarrowInterface::kTipFailure);
            EXPECT_TRUE(receiver.messages.empty());
            continue;
        }
        AnswerDay(QDate(2026, 3, 1), {});
        ASSERT_TRUE(suite::SpinUntil([&] { return !receiver.messages.empty(); }));
        QCoreApplication::processEvents();
        ASSERT_EQ(receiver.messages.size(), 1u);
        EXPECT_EQ(Task(receiver.messages.front()).value("strStartTime").toString(), "2026-03-01 10:09:00");
        EXPECT_EQ(garrow_test::TipHistory().size(), 9u);
    }
}

// The page's range starts a download program that is there but ends at
// once with an error (a missing library): said as a failed start, as the
// playback bar's button says it.
TEST_F(CMainWindowDownloadTest, ADownloadProgramThatEndsAtOnceIsAFailedStart)
{
    const suite::TestAppFolder<CPublicConfig> app;
    ASSERT_TRUE(app.IsValid());
    QFile program(app.Path() + "/Downloader");
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\nexit 127\n");
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    CProgramLauncher real;
    m_window->SetDownloaderLauncherForTest(&real);
    const QDateTime now = QDateTime::currentDateTime();
    W().SlotDateTimeRange(now.addSecs(-600), now.addSecs(-300));
    EXPECT_TRUE(suite::SpinUntil([&] { return HasTip(QStringLiteral("下载器启动失败")); }));
    EXPECT_EQ(garrow_test::TipHistory().back().kind, GarrowInterface::kTipFailure);
    m_window->SetDownloaderLauncherForTest(&m_launcher);
}

// ---- Download messages ----

TEST_F(CMainWindowDownloadTest, MessagesEndTheDownloadAndTellUserAndPage)
{
    // A failure in the failure look (2), one tip a message: a stop and its
    // reason together, so neither hides the other.
    struct Case {
        int type;
        int code;
        const char *info;
        std::vector<QString> tips;
        bool reportsState;
        int kind;
    };
    const std::vector<Case> cases = {
        {1, 7, "UE101", {"下载终止\n设备取流超限，请稍后.(UE101:7)"}, true, 2},
        {1, 3, "X", {"下载终止\n(X:3)"}, true, 2},
        {9, 520038, "net", {"请检查电脑网络，请重试(net:520038)"}, true, 2},
        {9, 525454, "dev", {"设备网络异常，请重试(dev:525454)"}, true, 2},
        {9, 1, "e", {"出错了，请重试(e:1)"}, true, 2},
        {5, 0, "", {"下载终止"}, true, 6},
        {7, 0, "", {"该时段无录像"}, true, 2},
        {8, 0, "", {"下载超时，请重新发起下载。 "}, true, 2},
        {2, 0, "", {}, true, 0},
        {6, 4, "", {}, false, 0},
        {3, 0, "", {"开始下载录像"}, false, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        Downloading() = c.type != 3;
        DownloadWnd() = 0;
        m_events.clear();
        garrow_test::ClearTipHistory();
        emit DownloadClass().sigMsgHandle(c.type, c.code, QByteArray(c.info));
        EXPECT_EQ(Tips().size(), 0u) << "queued to the GUI thread";
        QCoreApplication::processEvents();
        EXPECT_EQ(Tips(), c.tips);
        for (const garrow_test::ShownTip &tip : garrow_test::TipHistory())
            EXPECT_EQ(tip.kind, c.kind) << tip.text.toStdString();
        const std::vector<int> states = DownloadStates();
        if (c.reportsState) {
            ASSERT_FALSE(states.empty());
            EXPECT_EQ(states.back(), 0);
            EXPECT_FALSE(Downloading());
            EXPECT_EQ(DownloadWnd(), -1);
        } else {
            EXPECT_TRUE(states.empty());
            EXPECT_TRUE(Downloading());
        }
    }
    ASSERT_TRUE(Notice());
    EXPECT_FALSE(Notice()->isVisible()) << "no notice for a missing file";
}

TEST_F(CMainWindowDownloadTest, TheStopQuestionIsModalAndOnlyOkStops)
{
    for (QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Ok}) {
        Downloading() = true;
        DownloadWnd() = 0;
        bool asked = false;
        CMainWindow::SetStopQuestionHookForTest([&](QMessageBox *box) {
            asked = true;
            EXPECT_EQ(box->text(), QStringLiteral("提示"));
            EXPECT_EQ(box->informativeText(), QStringLiteral("确定要终止下载录像吗?"));
            EXPECT_EQ(box->button(QMessageBox::Ok)->text(), QStringLiteral("确 定"));
            EXPECT_EQ(box->button(QMessageBox::Cancel)->text(), QStringLiteral("取 消"));
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Ok));
            EXPECT_TRUE(box->windowFlags() & Qt::FramelessWindowHint);
            QTimer::singleShot(0, box, [box, answer] {
                EXPECT_TRUE(box->isModal());
                box->button(answer)->click();
            });
        });
        W().ConfirmStopDownload();
        CMainWindow::SetStopQuestionHookForTest(nullptr);
        EXPECT_TRUE(asked);
        EXPECT_EQ(Downloading(), answer == QMessageBox::Cancel);
    }
}

// Over the black grid the range dialog shows a background of its own, and
// the record-day dots of its calendar stand below the day numbers, inside
// their cells.
TEST_F(CMainWindowDownloadTest, TheRangeDialogStandsOutAndItsDotsSitBelowTheNumbers)
{
    W().resize(1280, 800);
    W().CreatePlaybackToolBar();
    PlaybackChannel(0, 0);
    W().OnMenuStartDownload(0);
    ASSERT_TRUE(RangeDlg());
    ASSERT_TRUE(RangeCheck());
    QCoreApplication::processEvents();
    const QImage dialog = RangeDlg()->grab().toImage();
    // The title bar, the content and the button bar, each at its left edge.
    for (const QPoint at : {QPoint(4, 4), QPoint(4, dialog.height() / 2), QPoint(4, dialog.height() - 4)}) {
        EXPECT_GT(QColor(dialog.pixel(at)).lightness(), 30) << at.x() << "," << at.y();
    }
    int black = 0;
    for (int y = 0; y < dialog.height(); ++y)
        for (int x = 0; x < dialog.width(); ++x)
            black += dialog.pixel(x, y) == qRgb(0, 0, 0) ? 1 : 0;
    EXPECT_LT(black, dialog.width() * dialog.height() / 50) << "black boxes inside the dialog";

    auto *edit = RangeCheck()->findChild<Brantel::CDateEdit *>(QStringLiteral("dtc_DRecordDate"));
    ASSERT_TRUE(edit);
    const QDate today = QDate::currentDate();
    // Marked days away from today and the selected day, whose cells look different.
    std::vector<int> marked;
    for (int day : {3, 10, 17, 24})
        if (day != today.day())
            marked.push_back(day);
    stMonthRecordInfo month;
    month.year = today.year();
    month.month = today.month();
    for (int day : marked)
        month.days.push_back({day, day, true});
    // The calendar drops down from the editor's arrow, as a click opens it.
    const QPoint arrow(edit->width() - 8, edit->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, arrow, edit->mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, arrow, edit->mapToGlobal(arrow), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &release);
    Brantel::CCalendarWidget *calendar = edit->Calendar();
    ASSERT_TRUE(calendar->isVisible());
    calendar->setCurrentPage(today.year(), today.month());
    QCoreApplication::processEvents();
    const QImage plain = calendar->grab().toImage();
    RangeCheck()->SetRecordDays(month);
    const QImage dotted = calendar->grab().toImage();
    for (int day : marked) {
        const QDate date(today.year(), today.month(), day);
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        const QRect cell = calendar->DayCellRect(date);
        ASSERT_FALSE(cell.isEmpty());
        const auto [number, dot] = Brantel::testing::FindDayCellMarks(plain, dotted, cell);
        ASSERT_FALSE(number.isEmpty());
        ASSERT_FALSE(dot.isEmpty());
        EXPECT_TRUE(cell.contains(dot));
        EXPECT_GT(dot.top(), number.bottom())
            << "dot " << dot.top() << ".." << dot.bottom() << ", number " << number.top() << ".." << number.bottom();
        EXPECT_LE(qAbs(dot.center().x() - number.center().x()), 2);
    }
    // The weekday names above the first week stand out from their row.
    const QRect first = calendar->DayCellRect(QDate(today.year(), today.month(), 1));
    ASSERT_FALSE(first.isEmpty());
    int darkest = 255, lightest = 0;
    for (int y = first.top() - first.height(); y < first.top(); ++y) {
        for (int x = 0; x < dotted.width(); ++x) {
            const int lightness = QColor(dotted.pixel(x, y)).lightness();
            darkest = qMin(darkest, lightness);
            lightest = qMax(lightest, lightness);
        }
    }
    EXPECT_GT(lightest - darkest, 100) << "weekday names on a ground of their colour";
    // The dialog over the grid with its calendar dropped down, as the user sees them.
    QImage shot = W().grab().toImage();
    {
        QPainter p(&shot);
        const QPoint at = RangeDlg()->mapTo(&W(), QPoint(0, 0));
        p.drawImage(at, RangeDlg()->grab().toImage());
        p.drawImage(at + edit->mapTo(RangeDlg(), QPoint(0, edit->height())), calendar->window()->grab().toImage());
    }
    const QString dir = QDir::currentPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + QStringLiteral("/download-range-calendar.png")));
    calendar->window()->hide();
}

// The range dialog as the user sees it (written beside the test as
// screenshots/, for the documentation).
TEST_F(CMainWindowDownloadTest, Screenshot)
{
    const QString dir = QDir::currentPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    W().resize(1280, 800);
    W().CreatePlaybackToolBar();
    PlaybackChannel(0, 0);
    W().OnMenuStartDownload(0);
    ASSERT_TRUE(RangeDlg());
    QCoreApplication::processEvents();
    QImage shot = W().grab().toImage();
    {
        QPainter p(&shot);
        const QPoint at((shot.width() - RangeDlg()->width()) / 2, (shot.height() - RangeDlg()->height()) / 2);
        p.drawImage(at, RangeDlg()->grab().toImage());
    }
    EXPECT_TRUE(shot.save(dir + QStringLiteral("/download-range-dialog.png")));

    // An unchecked duration shows its indicator.
    const QList<QRadioButton *> radios = RangeCheck()->findChildren<QRadioButton *>();
    ASSERT_GE(radios.size(), 2);
    for (QRadioButton *radio : radios) {
        if (radio->isChecked() || !radio->isVisible())
            continue;
        QStyleOptionButton option;
        option.initFrom(radio);
        const QRect indicator = radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
        const QImage image = radio->grab().toImage();
        const QColor ground(image.pixel(radio->width() - 1, 0));
        int marked = 0;
        for (int y = indicator.top(); y <= indicator.bottom(); ++y)
            for (int x = indicator.left(); x <= indicator.right(); ++x)
                if (qAbs(QColor(image.pixel(x, y)).lightness() - ground.lightness()) > 40)
                    ++marked;
        EXPECT_GT(marked, 6) << radio->text().toStdString();
    }
}

// ---- On the real engine ----

// A window plays a channel of the simulated cloud; the range goes to the
// window's engine (command 17) and the engine's channel data come back into
// the task. The download program is the receiver.
class CMainWindowDownloadEngineTest : public CMainWindowTestBase {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_linkDir.isValid());
        win32::SetWindowMessageDirectoryForTest(m_linkDir.path().toStdString());
        KeepSettings();
        CNetStreamLogic::SetCommandObserverForTest([this](int wnd, const stPlayOperCmd &cmd) {
            std::lock_guard<std::mutex> lock(m_commandMutex);
            m_commands.push_back({wnd, cmd.iCmd});
        });
        m_window = std::make_unique<CMainWindow>();
        m_window->InitMainWindow();
        m_window->SetDownloaderLauncherForTest(&m_launcher);
        m_window->webInitParam(simulated::InitArguments());
        m_window->SlotCreatedFinshed();
        m_window->webChangeMode(1);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        m_window.reset();
        CNetStreamLogic::SetCommandObserverForTest({});
        win32::SetWindowMessageDirectoryForTest(std::string());
        RestoreSettings();
    }
    bool EngineTook(int wnd, int command)
    {
        std::lock_guard<std::mutex> lock(m_commandMutex);
        return std::find(m_commands.begin(), m_commands.end(), std::make_pair(wnd, command)) != m_commands.end();
    }

    QTemporaryDir m_linkDir;
    RecordingLauncher m_launcher;
    std::mutex m_commandMutex;
    std::vector<std::pair<int, int>> m_commands;
};

TEST_F(CMainWindowDownloadEngineTest, ThePlayingChannelsDataComeBackFromTheEngineIntoTheTask)
{
    const simulated::Channel &channel = simulated::kEncryptedChannel;
    const QDate day = simulated::RecordedDay(channel);
    ASSERT_TRUE(day.isValid()) << "no recorded day of the channel";
    const int index = simulated::StartPlayback(W(), channel, day);
    ASSERT_GE(index, 0) << "the channel did not play";
    Receiver receiver;

    const QDateTime begin(day, QTime(12, 0, 10));
    W().SlotDateTimeRange(begin, begin.addSecs(30));
    ASSERT_TRUE(suite::SpinUntil([&] { return !receiver.messages.empty(); }));
    EXPECT_TRUE(EngineTook(index, PLAYOPER_START_DOWNLOAD));
    const QJsonObject task = QJsonDocument::fromJson(receiver.messages.front().data).object();
    EXPECT_EQ(task.value("strDeviceSerial").toString(), QString::fromLatin1(channel.serial));
    EXPECT_EQ(task.value("iChannelNo").toInt(), channel.channelNo);
    EXPECT_EQ(task.value("strStoreName").toString(), QString::fromUtf8(channel.storeName));
    EXPECT_EQ(task.value("strChannelName").toString(), QString::fromUtf8(channel.channelName));
    EXPECT_EQ(task.value("strSafeKey").toString(), QString::fromLatin1(channel.streamKey));
    EXPECT_EQ(task.value("strStartTime").toString(), begin.toString("yyyy-MM-dd hh:mm:ss"));
    EXPECT_EQ(task.value("strEndTime").toString(), begin.addSecs(30).toString("yyyy-MM-dd hh:mm:ss"));
    EXPECT_EQ(task.value("iWndIndex").toInt(), index);
    EXPECT_EQ(task.value("AppKey").toString(), QString::fromLatin1(simulated::kAppKey));
    EXPECT_EQ(task.value("AccessToken").toString(), QString::fromLatin1(simulated::kToken));
    EXPECT_GT(task.value("Width").toInt(), 0) << "the playing picture's size";
    EXPECT_GT(task.value("Height").toInt(), 0);
    EXPECT_TRUE(m_launcher.started.isEmpty()) << "the download program's window was there";
    W().PreviewMgr()->ClosePlay(index, true, 0);
}
