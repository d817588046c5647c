// Play errors as the user meets them: live views of the simulated cloud that
// fail (camera offline, stream limit of the cloud or of the player, wrong
// stream key) on the real engine and grid, with the shipped error texts; the
// text each window shows and what its "错误详情" button then does.
#include "MainWindowTestBase.h"

#include "CInstantToolBar.h"
#include "CNetStreamLogic.h"
#include "CPlayOper.h"
#include "CPlayWidget.h"
#include "CSinglePlayWnd.h"
#include "CSubToolBar.h"
#include "CTesmarWapper.h"
#include "garrow/GarrowTestHooks.h"
#include "halvane/Halvane.h"
#include "halvane/HalvaneFaults.h"
#include "mavro/Mavro.h"
#include "mavro/MavroFaults.h"
#include "suite/testing/SpinUntil.h"
#include "win32/Process.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <vector>

namespace {

const char kUndefined[] = "未定义的错误!";
const int kDetailTipMs = 3000;

// Warnings of files or resources the rendered windows could not load.
QStringList g_missing;
QtMessageHandler g_previous = nullptr;

void RecordMissing(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static const QRegularExpression missing(
        QStringLiteral("Cannot open file|Cannot read|Could not (load|open|parse)|not found|Unable to (open|load)"),
        QRegularExpression::CaseInsensitiveOption);
    if (type != QtDebugMsg && type != QtInfoMsg && missing.match(message).hasMatch())
        g_missing << message;
    if (g_previous)
        g_previous(type, context, message);
}

class CMainWindowPlayErrorTest : public CMainWindowTestBase {
protected:
    void SetUp() override
    {
        // The error texts as the program ships them.
        const QString shipped = qEnvironmentVariable("SUITE_SOURCE_DIR") + "/vorla/foundation/res/errConfig.ini";
        m_errConfig = QString::fromStdString(win32::GetAppDir()) + "/errConfig.ini";
        QFile::remove(m_errConfig);
        ASSERT_TRUE(QFile::copy(shipped, m_errConfig)) << shipped.toStdString();
        ASSERT_TRUE(m_translator.load(qEnvironmentVariable("SUITE_BIN_DIR") + "/vorla_zh.qm"));
        QCoreApplication::installTranslator(&m_translator);
        g_missing.clear();
        g_previous = qInstallMessageHandler(RecordMissing);
        CMainWindowTestBase::SetUp();
        stInitParam init;
        init.appKey = "appkey";
        init.quvexToken = "token";
        init.accessToken = "token";
        Init(init);
        ASSERT_EQ(0, CTesmarWapper::Tesmar_InitLib_SDK("auth", "plat", "appkey"));
        // The page's Init: the windows' tool bars on, as the page has them.
        W().webInitParam(
            R"({"layout":4,"response":{"data":{"appKey":"appkey","quvexToken":"token","accessToken":"token"}}})");
        W().resize(960, 640);
        W().show();
        Layout(4);
    }
    void TearDown() override
    {
        Engine().ClosePlay(0, true, 0);
        CMainWindowTestBase::TearDown();
        qInstallMessageHandler(g_previous);
        EXPECT_TRUE(g_missing.isEmpty()) << g_missing.join('\n').toStdString();
        halvane::faults::Reset();
        mavro::faults::Reset();
        QCoreApplication::removeTranslator(&m_translator);
        QFile::remove(m_errConfig);
    }

    void StartLive(const char *serial, const char *validateCode)
    {
        const QJsonObject data{{"deviceSerial", serial}, {"channelNo", 1},       {"channelId", "id-err"},
                               {"channelName", "Gate"},  {"storeName", "Store"}, {"storeId", "st1"},
                               {"isEncrypt", 1},         {"codeIsEncrypt", 0},   {"validateCode", validateCode}};
        Grid().SelectWnd(0, false);
        W().startPreview(QJsonDocument(QJsonObject{{"response", QJsonObject{{"data", data}}}}).toJson().toStdString());
    }
    CPlayWidget &Surface() { return *Grid().Wnd(0)->VideoSurface(); }
    QPushButton *Button(const char *name) { return Surface().findChild<QPushButton *>(QLatin1String(name)); }
    bool ErrorShown() { return Button("btn_replay") && Button("btn_replay")->isVisible(); }
    int PlayState()
    {
        CPlayOper *oper = Engine().GetPlayOper(0);
        return oper && oper->GetEngine() ? oper->GetEngine()->GetPlayState() : -1;
    }

    QString m_errConfig;
    QTranslator m_translator;
};

} // namespace

// Each failure shows its own text from the shipped table, and its "错误详情"
// button shows that text as a tip and keeps the panel, whether the code is
// the player's (above 0) or the cloud's (below 0).
TEST_F(CMainWindowPlayErrorTest, EachFailureShowsItsTextAndItsDetailsButtonActs)
{
    struct Case {
        const char *name;
        const char *serial;
        const char *validateCode;
        std::function<void()> inject;
        int code;
        const char *text; // the table's text of the code
        const char *shot; // null: none kept
    } cases[] = {
        {"camera offline", "HLVI00000006", "", [] {}, HALVANE_ERR_DEVICE_OFFLINE, "设备不在线，请检查设备网络",
         "playwnd_error_offline.png"},
        {"cloud stream limit", "HLVN00000001", "",
         [] { halvane::faults::FailNextCall("Tesmar_StartRealPlayEx", HALVANE_ERR_BUSY, "busy"); }, HALVANE_ERR_BUSY,
         "设备取流路数已达上限，请稍后重试", "playwnd_error_stream_limit.png"},
        {"player port limit", "HLVN00000001", "", [] { mavro::faults::FailNextCall("Davo_GetPort", DAVO_ERR_NO_PORT); },
         DAVO_ERR_NO_PORT, "播放路数已达上限，请关闭部分窗口后重试", "playwnd_error_no_port.png"},
        {"wrong stream key", "HLVI00000002", "WRONG1", [] {}, DAVO_ERR_KEY, "视频已加密，验证码错误",
         "playwnd_error_wrong_key.png"},
        {"no stream key", "HLVI00000002", "", [] {}, DAVO_ERR_KEY, "视频已加密，验证码错误", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Engine().ClosePlay(0, true, 0);
        Grid().ShowWndErrorTip(0, false, 0, false);
        halvane::faults::Reset();
        mavro::faults::Reset();
        c.inject();
        garrow_test::ClearTipHistory();
        StartLive(c.serial, c.validateCode);
        ASSERT_TRUE(suite::SpinUntil([&] { return ErrorShown(); }, 20000)) << Surface().ShowText().toStdString();

        const QString text = Surface().ShowText();
        EXPECT_NE(-1, text.indexOf(QString::fromUtf8(c.text))) << text.toStdString();
        EXPECT_NE(-1, text.indexOf(QString::number(c.code))) << text.toStdString();
        EXPECT_EQ(-1, text.indexOf(QString::fromUtf8(kUndefined))) << text.toStdString();
        EXPECT_EQ(QStringLiteral("错误详情"), Button("btn_replay")->text());
        EXPECT_NE(CNetStreamLogic::STATE_PLAYING, PlayState()) << "a refused stream does not count as playing";
        QCoreApplication::processEvents();
        if (c.shot) {
            QDir().mkpath(QDir::currentPath() + "/screenshots");
            EXPECT_TRUE(Grid().Wnd(0)->grab().save(QDir::currentPath() + "/screenshots/" + c.shot));
        }

        Button("btn_replay")->click();
        ASSERT_EQ(1u, garrow_test::TipHistory().size());
        EXPECT_EQ(QString::fromUtf8(c.text), garrow_test::TipHistory()[0].text);
        EXPECT_EQ(kDetailTipMs, garrow_test::TipHistory()[0].milliseconds);
        EXPECT_TRUE(ErrorShown()) << "the panel stays";
        EXPECT_EQ(QStringLiteral("错误详情"), Button("btn_replay")->text());
        EXPECT_EQ(text, Surface().ShowText());
    }
}

// A start the cloud refused keeps its reason however long the window then
// waits: the no-data checks of the minute that follows neither replace it by
// the no-stream text nor turn its button into "重新播放".
TEST_F(CMainWindowPlayErrorTest, ARefusedStartKeepsItsReasonThroughTheNoDataChecks)
{
    struct Case {
        const char *name;
        const char *serial;
        std::function<void()> inject;
        const char *text;
    } cases[] = {
        {"camera offline", "HLVI00000006", [] {}, "设备不在线，请检查设备网络"},
        {"cloud stream limit", "HLVN00000001",
         [] { halvane::faults::FailNextCall("Tesmar_StartRealPlayEx", HALVANE_ERR_BUSY, "busy"); },
         "设备取流路数已达上限，请稍后重试"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Engine().ClosePlay(0, true, 0);
        Grid().ShowWndErrorTip(0, false, 0, false);
        halvane::faults::Reset();
        c.inject();
        StartLive(c.serial, "");
        ASSERT_TRUE(suite::SpinUntil([&] { return ErrorShown(); }, 20000)) << Surface().ShowText().toStdString();
        const QString text = Surface().ShowText();
        ASSERT_NE(-1, text.indexOf(QString::fromUtf8(c.text))) << text.toStdString();
        CPlayOper *oper = Engine().GetPlayOper(0);
        ASSERT_TRUE(oper && oper->GetEngine());
        // Counted as the engine reports, before any queue.
        int noStream = 0;
        const QMetaObject::Connection tap = QObject::connect(
            oper->GetEngine(), &CNetStreamLogic::sig_ReportPlayResult,
            [&noStream](stPlayResultParam param) { noStream += param.enMsgType == PLAYRESULT_NO_STREAM ? 1 : 0; });
        for (int i = 0; i < 2 * CNetStreamLogic::kStallChecks; ++i)
            oper->GetEngine()->slot_checkstream();
        QObject::disconnect(tap);
        EXPECT_EQ(0, noStream);
        EXPECT_FALSE(oper->GetEngine()->IsReconnectWanted());
        QCoreApplication::processEvents();
        EXPECT_TRUE(ErrorShown());
        EXPECT_EQ(text, Surface().ShowText());
        EXPECT_EQ(QStringLiteral("错误详情"), Button("btn_replay")->text());
    }
}

namespace {

// What a failed window shows, as the user sees it.
struct WndLook {
    QString text;               // the reason; not compared: each window has its own
    bool reasonPainted = false; // its text over black, not the player's picture
    bool panel = false;
    QString button;
    bool topBar = false;
    bool bottomBar = false;
    int state = -1; // the grid's play state
    bool operator==(const WndLook &o) const
    {
        return reasonPainted == o.reasonPainted && panel == o.panel && button == o.button && topBar == o.topBar &&
               bottomBar == o.bottomBar && state == o.state;
    }
};

void PrintTo(const WndLook &l, std::ostream *os)
{
    *os << "{reason painted " << l.reasonPainted << ", panel " << l.panel << " '" << l.button.toStdString()
        << "', top bar " << l.topBar << ", bottom bar " << l.bottomBar << ", state " << l.state << "}";
}

class CMainWindowFailedWndTest : public CMainWindowPlayErrorTest {
protected:
    struct Step {
        int code;
        int errorCode;
    };

    void Play(int index, const std::vector<Step> &steps, bool pointerOverAtFailure)
    {
        for (size_t i = 0; i < steps.size(); ++i) {
            if (i + 1 == steps.size() && pointerOverAtFailure)
                Pointer(index, QEvent::Enter);
            stPlayResultParam result(steps[i].code, index, steps[i].errorCode);
            W().SlotProcessPlayMsg(result, index, steps[i].code, steps[i].errorCode);
            QCoreApplication::processEvents();
        }
    }
    void Pointer(int index, QEvent::Type type)
    {
        CSinglePlayWnd *wnd = Grid().Wnd(index);
        if (type == QEvent::MouseMove) {
            QMouseEvent move(type, QPointF(40, 40), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(wnd->VideoSurface(), &move);
        } else {
            QEvent event(type);
            QCoreApplication::sendEvent(wnd, &event);
        }
        QCoreApplication::processEvents();
    }
    WndLook Look(int index)
    {
        CSinglePlayWnd *wnd = Grid().Wnd(index);
        CPlayWidget *surface = wnd->VideoSurface();
        auto *replay = surface->findChild<QPushButton *>(QStringLiteral("btn_replay"));
        WndLook look;
        look.text = surface->ShowText();
        look.reasonPainted = !surface->IsPlayerOwned() && !surface->ShowText().isEmpty();
        look.panel = surface->findChild<QWidget *>(QStringLiteral("playWidget"))->isVisible();
        look.button = replay->isVisible() ? replay->text() : QString();
        look.topBar = wnd->TopBar()->isVisible();
        look.bottomBar = wnd->SubToolBar()->isVisible() || (wnd->HasInstantBar() && wnd->InstantBar()->isVisible());
        const std::map<int, int> states = Grid().GetWndStateMap();
        const auto state = states.find(index);
        look.state = state == states.end() ? -1 : state->second;
        return look;
    }
    // The looks of a window after its failure and as the pointer then
    // passes over it.
    std::vector<WndLook> LooksOf(int index, const std::vector<Step> &steps, bool pointerOverAtFailure)
    {
        Play(index, steps, pointerOverAtFailure);
        std::vector<WndLook> looks{Look(index)};
        if (!pointerOverAtFailure) {
            Pointer(index, QEvent::Enter);
            looks.push_back(Look(index));
        }
        for (QEvent::Type type : {QEvent::MouseMove, QEvent::Leave, QEvent::Enter, QEvent::MouseMove}) {
            Pointer(index, type);
            looks.push_back(Look(index));
        }
        Pointer(index, QEvent::Leave);
        return looks;
    }
};

} // namespace

// A play that fails after it started (the player refused its stream, or
// the stream broke) shows its reason as a start that was refused does, and
// goes on showing it while the pointer passes over it: no playing title, no
// bars of a playing window, the reason not handed over to a black picture.
TEST_F(CMainWindowFailedWndTest, AFailedPlayLooksAsARefusedStartAlsoUnderThePointer)
{
    const int offline = HALVANE_ERR_DEVICE_OFFLINE;
    const int broken = HALVANE_ERR_STREAM_BROKEN;
    const struct Case {
        const char *name;
        int mode;
        std::vector<Step> refusedStart;
        std::vector<Step> failedLater;
        bool pointerOver; // the pointer rests on the window when it fails
    } cases[] = {
        {"live stream refused", 0, {{2, 0}, {5, offline}}, {{2, 0}, {3, 0}, {5, DAVO_ERR_KEY}}, false},
        {"live stream refused under the pointer", 0, {{2, 0}, {5, offline}}, {{2, 0}, {3, 0}, {5, DAVO_ERR_KEY}}, true},
        {"live stream broke off", 0, {{2, 0}, {5, offline}}, {{2, 0}, {3, 0}, {6, broken}}, true},
        {"recording's stream refused", 1, {{12, 0}, {19, offline}}, {{12, 0}, {13, 0}, {19, DAVO_ERR_KEY}}, false},
        {"recording's stream refused under the pointer",
         1,
         {{12, 0}, {19, offline}},
         {{12, 0}, {13, 0}, {19, DAVO_ERR_KEY}},
         true},
        {"recording's stream broke off", 1, {{12, 0}, {19, offline}}, {{12, 0}, {13, 0}, {21, broken}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        W().webChangeMode(c.mode);
        QCoreApplication::processEvents();
        Layout(4);
        std::map<int, stCameraInfo> &cameras = c.mode == 0 ? LiveCameras() : PlaybackCameras();
        for (int i : {0, 1}) {
            Grid().ClearWnd(i);
            cameras[i].strDeviceSerial = QStringLiteral("CAM%1").arg(i);
            cameras[i].iChannelNo = 1;
            cameras[i].strStoreName = QStringLiteral("Store");
            cameras[i].strChannelName = QStringLiteral("Gate %1").arg(i);
        }
        const std::vector<WndLook> refused = LooksOf(0, c.refusedStart, c.pointerOver);
        const std::vector<WndLook> failed = LooksOf(1, c.failedLater, c.pointerOver);
        ASSERT_EQ(refused.size(), failed.size());
        EXPECT_TRUE(refused[0].reasonPainted && refused[0].panel) << "the refused start shows its reason";
        for (size_t i = 0; i < refused.size(); ++i) {
            EXPECT_EQ(refused[i], failed[i]) << "step " << i;
            EXPECT_EQ(failed[0].text, failed[i].text) << "step " << i;
        }
    }
}
