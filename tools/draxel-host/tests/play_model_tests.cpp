// Random sequences of what the page and the user do with the play windows
// (live and playback starts, closes, both stop-alls in both modes, mode
// switches by the page and by the pipe, layouts, full screen, selection),
// against the real window over the real pipe with the simulated cloud. A
// small model says what plays in which window after each step; the window's
// grid, its remembered channels, the engine's operators and the events the
// page received must agree with it. A failing sequence is shrunk to the
// shortest one that still fails, and printed with its seed.
//
// SUITE_PLAY_MODEL_SEEDS=<n> runs n more seeds (from SUITE_TEST_SEED, or a
// fresh one), SUITE_PLAY_MODEL_STEPS=<n> makes each sequence that long.
#include "AllDayCatalogue.h"
#include "CInProcessHost.h"

#include "CMainToolBar.h"
#include "CMainWindow.h"
#include "CMultiPlayWndManger.h"
#include "CPlayOper.h"
#include "CSinglePlayWnd.h"
#include "CplaybackToolBar.h"
#include "EngineWait.h"
#include "LayoutManager.h"
#include "PreviewManager.h"
#include "halvane/Catalogue.h"
#include "proto/Commands.h"
#include "suite/testing/SpinUntil.h"
#include "suite/testing/TestSeed.h"
#include "win32/Process.h"
#include "win32/Profile.h"

#include <QCoreApplication>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const char kSerial[] = "MODEL0001";
constexpr int kChannels = 6;
constexpr int kLiveMode = 0;
constexpr int kPlaybackMode = 1;
// Kinds of several windows each: the one-window kind plays by rules of its own.
const int kKinds[] = {2, 3, 6, 12};
constexpr int kFirstKind = 2;
// Seeds CI runs, and the length of each sequence.
const unsigned kFixedSeeds[] = {11, 23, 37, 41, 59, 71};
constexpr int kDefaultSteps = 60;
constexpr int kSettleMs = 20000;
// Shrinking a failure re-runs its sequence many times; it stops after this.
constexpr int kShrinkBudgetMs = 240000;
constexpr int kCtrlStarted = 0;

int EnvNumber(const char *name, int fallback)
{
    const char *text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

QString ChannelId(int channel)
{
    return QStringLiteral("%1-%2").arg(kSerial).arg(channel);
}

// One store, one recorder whose channels record all day, every day.
std::string CatalogueJson()
{
    return e2e::AllDayCatalogue(
               {"MOD", QStringLiteral("模型店"), kSerial, "NVR-8", QStringLiteral("模型%1"), kChannels})
        .toStdString();
}

// One step. Its numbers are read against the state it meets (the k-th
// playing window, the k-th window in view), so any part of a sequence is a
// sequence too.
struct Step {
    enum Kind {
        LiveStart,      // a: channel
        PlaybackStart,  // a: channel, b: days ago (0: today's normal playback)
        CloseOne,       // a: which playing window in view
        StopAllPreview, // pipe: the control's call, else the page's command
        StopAllPlayback,
        CloseAllBar, // the current bar's close-all button
        Mode,        // a: the mode
        Layout,      // a: the kind
        FullScreen,
        Select, // a: which window in view
        GetLayout,
    } kind = GetLayout;
    int a = 0;
    int b = 0;
    bool pipe = false;

    std::string Describe() const
    {
        const char *by = pipe ? " (pipe)" : " (page)";
        std::ostringstream out;
        switch (kind) {
        case LiveStart:
            out << "live start of channel " << a << by;
            break;
        case PlaybackStart:
            out << "playback of channel " << a << ", days ago: " << b << by;
            break;
        case CloseOne:
            out << "close of playing window #" << a;
            break;
        case StopAllPreview:
            out << "stop all live views" << by;
            break;
        case StopAllPlayback:
            out << "stop all playbacks" << by;
            break;
        case CloseAllBar:
            out << "the bar's close-all";
            break;
        case Mode:
            out << "mode " << a << by;
            break;
        case Layout:
            out << "layout " << a;
            break;
        case FullScreen:
            out << "full screen toggled";
            break;
        case Select:
            out << "click on window #" << a;
            break;
        case GetLayout:
            out << "GetLayout";
            break;
        }
        return out.str();
    }
};

std::vector<Step> MakeSequence(unsigned seed, int length)
{
    std::mt19937 random(seed);
    auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    std::vector<Step> steps;
    for (int i = 0; i < length; ++i) {
        Step s;
        const int roll = pick(100);
        s.pipe = pick(2) == 1;
        if (roll < 22) {
            s.kind = Step::LiveStart;
            s.a = 1 + pick(kChannels);
        } else if (roll < 42) {
            s.kind = Step::PlaybackStart;
            s.a = 1 + pick(kChannels);
            s.b = pick(3);
        } else if (roll < 50) {
            s.kind = Step::CloseOne;
            s.a = pick(16);
        } else if (roll < 56) {
            s.kind = Step::StopAllPreview;
        } else if (roll < 62) {
            s.kind = Step::StopAllPlayback;
        } else if (roll < 66) {
            s.kind = Step::CloseAllBar;
        } else if (roll < 78) {
            s.kind = Step::Mode;
            s.a = pick(2);
        } else if (roll < 86) {
            s.kind = Step::Layout;
            s.a = kKinds[pick(4)];
        } else if (roll < 89) {
            s.kind = Step::FullScreen;
        } else if (roll < 96) {
            s.kind = Step::Select;
            s.a = pick(16);
        } else {
            s.kind = Step::GetLayout;
        }
        steps.push_back(s);
    }
    return steps;
}

std::string Describe(const std::vector<Step> &steps)
{
    std::ostringstream out;
    for (size_t i = 0; i < steps.size(); ++i)
        out << "  " << i << ": " << steps[i].Describe() << "\n";
    return out.str();
}

// What plays where, by the rules the page and the user rely on.
struct Model {
    struct Playback {
        int channel = 0;
        int daysAgo = 0;
        bool operator==(const Playback &o) const { return channel == o.channel && daysAgo == o.daysAgo; }
    };
    int mode = kLiveMode;
    std::map<int, int> kind; // the layout kind of each mode, once known
    int windows = 0;         // windows the grid has made
    int selected = 0;
    bool awaitingIdle = false; // the selection stayed on a busy window
    std::map<int, int> live;   // window -> channel
    std::map<int, Playback> playbacks;

    int Count() const { return LayoutManager::GetWndCount(kind.at(mode)); }
    bool Shown(int w) const { return w >= 0 && w < Count(); }
    bool Busy(int w) const { return mode == kLiveMode ? live.count(w) > 0 : playbacks.count(w) > 0; }
    bool Idle(int w) const { return Shown(w) && !Busy(w); }
    void Choose(int w)
    {
        selected = w;
        awaitingIdle = false;
    }
    void SelectNextIdle()
    {
        for (int step = 1; step < windows; ++step) {
            const int w = (selected + step) % windows;
            if (Idle(w)) {
                Choose(w);
                return;
            }
        }
        awaitingIdle = true;
    }
    int StartWnd()
    {
        if (awaitingIdle && !Idle(selected))
            SelectNextIdle();
        if (Shown(selected))
            return selected;
        int first = -1;
        for (int w = 0; w < windows && first < 0; ++w)
            first = Idle(w) ? w : -1;
        Choose(first < 0 ? 0 : first);
        return selected;
    }
    void ApplyLayout(int k)
    {
        kind[mode] = k;
        windows = std::max(windows, LayoutManager::GetWndCount(k));
    }
    int LiveWndOf(int channel) const
    {
        for (const auto &entry : live)
            if (entry.second == channel)
                return entry.first;
        return -1;
    }
    int PlaybackWndOf(int channel) const
    {
        for (const auto &entry : playbacks)
            if (entry.second.channel == channel)
                return entry.first;
        return -1;
    }
};

// One run of a sequence: a fresh window linked to a fresh fixture.
class ModelRun {
public:
    // Empty when the whole sequence held; else the step that broke it and why.
    struct Failure {
        int step = -1;
        std::string why;
    };

    ModelRun()
    {
        engine::SetWaitForTest([](int ms) {
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        });
        std::string error;
        m_bCatalogue = halvane::Catalogue::LoadJson(CatalogueJson(), &error);
        win32::SetAppDirForTest(m_appDir.path().toStdString());
        win32::WritePrivateProfileString("Ability", "openSound", "1",
                                         (m_appDir.path() + "/Vorla.ini").toUtf8().constData());
        m_host = std::make_unique<CInProcessHost>();
    }
    ~ModelRun()
    {
        m_host->ReleaseHeldNotices();
        m_window.reset();
        m_host.reset();
        halvane::Catalogue::UseBuiltIn();
        engine::SetWaitForTest({});
    }

    Failure Run(const std::vector<Step> &steps)
    {
        Failure f;
        f.why = Start();
        if (!f.why.empty())
            return f;
        for (size_t i = 0; i < steps.size(); ++i) {
            f.why = Apply(steps[i]);
            if (f.why.empty())
                f.why = Fence();
            if (f.why.empty())
                f.why = Check();
            if (!f.why.empty()) {
                f.step = int(i);
                return f;
            }
        }
        return f;
    }

private:
    std::string Start()
    {
        if (!m_bCatalogue || !m_appDir.isValid() || !m_host->IsServing())
            return "the fixture did not start";
        m_window = std::make_unique<CMainWindow>();
        if (!m_host->WaitConnected())
            return "the window did not link to the fixture's pipe";
        m_window->SetLiveStartGapsForTest(0, 0);
        m_window->SetPlaybackStartGapsForTest(0, 0);
        m_host->Send(ocx::kCmdShowWindow);
        if (m_host->WaitForEvent("FireInitResult").isEmpty())
            return "no start-up report";
        const QJsonObject data{{"quvexToken", "t"}, {"appKey", "k"}, {"userName", "model"}};
        m_host->SendPage("Init", QJsonObject{{"layout", kFirstKind}, {"response", QJsonObject{{"data", data}}}});
        m_model.kind[kLiveMode] = kFirstKind;
        m_model.windows = LayoutManager::GetWndCount(kFirstKind);
        return Check();
    }

    // The window takes the pipe's commands in their order: once the layout's
    // answer to a command sent after the step has come, the step's own
    // command has been handled.
    std::string Fence()
    {
        const size_t from = m_host->EventCount();
        if (!m_host->SendPage("GetLayout", QJsonObject()))
            return "the window did not take the command";
        return m_host->WaitForEvent("FireWndCount", from, kSettleMs).isEmpty() ? "no answer to GetLayout"
                                                                               : std::string();
    }

    QString StartText(int channel, int daysAgo, bool playback)
    {
        QJsonObject data{{"storeName", "模型店"},
                         {"storeId", "MOD"},
                         {"deviceSerial", kSerial},
                         {"channelNo", channel},
                         {"channelName", QStringLiteral("模型%1").arg(channel)},
                         {"channelId", ChannelId(channel)},
                         {"deviceType", "2"},
                         // Each start is a text of its own: a repeat would be dropped.
                         {"seq", ++m_texts}};
        if (playback && daysAgo > 0) {
            const QString day = QDate::currentDate().addDays(-daysAgo).toString("yyyy-MM-dd");
            data.insert("startTime", day + " 00:00:00");
            data.insert("endTime", day + " 23:59:59");
        }
        return QString::fromUtf8(
            QJsonDocument(QJsonObject{{"response", QJsonObject{{"data", data}}}}).toJson(QJsonDocument::Compact));
    }

    bool SendPage(const QString &name, const QJsonObject &arguments = QJsonObject())
    {
        return m_host->SendPage(name, arguments);
    }

    std::string Apply(const Step &s)
    {
        m_stepFrom = m_host->EventCount();
        m_expectLive.clear();
        m_expectPlayback.clear();
        Model &m = m_model;
        CMultiPlayWndManger *grid = m_window->Grid();
        // The grid makes windows as layouts need them and keeps them.
        m.windows = grid->WndCount();
        bool sent = true;
        switch (s.kind) {
        case Step::LiveStart: {
            if (m.mode != kLiveMode)
                return std::string();
            const QString text = StartText(s.a, 0, false);
            sent = s.pipe ? m_host->Send(ocx::kCmdStartPreview, text.toStdString())
                          : m_host->SendPage("StartPreview", QJsonDocument::fromJson(text.toUtf8()).object());
            const int target = m.StartWnd();
            const int playing = m.LiveWndOf(s.a);
            if (playing >= 0 && m.Shown(playing)) {
                m.Choose(playing);
                break;
            }
            if (playing >= 0)
                m.live.erase(playing);
            m.live[target] = s.a;
            m.SelectNextIdle();
            m_expectLive[target] = s.a;
            break;
        }
        case Step::PlaybackStart: {
            if (m.mode != kPlaybackMode)
                return std::string();
            const QString text = StartText(s.a, s.b, true);
            sent = s.pipe ? m_host->Send(ocx::kCmdStartPlayback, text.toStdString())
                          : m_host->SendPage("StartPlayback", QJsonDocument::fromJson(text.toUtf8()).object());
            const int target = m.StartWnd();
            int playing = m.PlaybackWndOf(s.a);
            if (playing >= 0 && !m.Shown(playing)) {
                m.playbacks.erase(playing);
                playing = -1;
            }
            const int wnd = playing >= 0 ? playing : target;
            m.playbacks[wnd] = {s.a, s.b};
            if (playing >= 0 || s.b > 0)
                m.Choose(wnd);
            else
                m.SelectNextIdle();
            m_expectPlayback[wnd] = s.a;
            break;
        }
        case Step::CloseOne: {
            std::vector<int> shown;
            for (int w = 0; w < m.Count(); ++w)
                if (m.Busy(w))
                    shown.push_back(w);
            if (shown.empty())
                return std::string();
            const int w = shown[size_t(s.a) % shown.size()];
            emit grid->Wnd(w)->SigClickedClose(w);
            m.Choose(w);
            if (m.mode == kLiveMode)
                m.live.erase(w);
            else
                m.playbacks.erase(w);
            break;
        }
        case Step::StopAllPreview:
            sent = s.pipe ? m_host->Send(ocx::kCmdStopAllPreview) : SendPage("StopAllPreview");
            // In playback it stops the playbacks too.
            m.live.clear();
            if (m.mode == kPlaybackMode)
                m.playbacks.clear();
            m.Choose(0);
            break;
        case Step::StopAllPlayback:
            sent = s.pipe ? m_host->Send(ocx::kCmdStopAllPlayback) : SendPage("StopAllPlayback");
            m.playbacks.clear();
            if (m.mode == kPlaybackMode)
                m.Choose(0);
            break;
        case Step::CloseAllBar:
            if (m.mode == kLiveMode) {
                // The bar closes each window with an operator, then selects the
                // first; a start refused for a channel playing elsewhere may
                // have left an operator without channel.
                std::list<std::pair<int, CPlayOper *>> opers;
                m_window->PreviewMgr()->GetPlayOperList(opers);
                emit m_window->MainToolBar()->SigMainToolBtns(CMainToolBar::kCloseAll, true);
                if (!opers.empty())
                    m.Choose(0);
                m.live.clear();
            } else {
                emit m_window->PlaybackToolBar()->SigPlaybackToolBtns(CplaybackToolBar::kCloseAll, true);
                m.playbacks.clear();
            }
            break;
        case Step::Mode: {
            sent = s.pipe ? m_host->Send(ocx::kCmdChangeMode, std::string(), s.a)
                          : SendPage("ChangeModel", QJsonObject{{"model", s.a}});
            if (s.a == m.mode)
                break;
            m.mode = s.a;
            m.Choose(0);
            // What played when the mode was left comes back in the first
            // windows, in window order.
            if (m.mode == kLiveMode) {
                std::map<int, int> back;
                for (const auto &entry : m.live)
                    back[int(back.size())] = entry.second;
                m.live.clear();
                m_expectLive = back;
                for (const auto &entry : back) {
                    m.live[entry.first] = entry.second;
                    m_restoreSteps.push_back(entry.first);
                }
            } else {
                std::map<int, Model::Playback> back;
                for (const auto &entry : m.playbacks)
                    back[int(back.size())] = entry.second;
                m.playbacks.clear();
                for (const auto &entry : back) {
                    m.playbacks[entry.first] = entry.second;
                    m_expectPlayback[entry.first] = entry.second.channel;
                    m_restoreSteps.push_back(entry.first);
                }
            }
            break;
        }
        case Step::Layout:
            sent = SendPage("OPen_SetLayout", QJsonObject{{"Layout", s.a}});
            m.ApplyLayout(s.a);
            break;
        case Step::FullScreen:
            if (m.mode == kLiveMode)
                emit m_window->MainToolBar()->SigMainToolBtns(CMainToolBar::kMaxMin, true);
            else
                emit m_window->PlaybackToolBar()->SigPlaybackToolBtns(CplaybackToolBar::kFullscreen, true);
            break;
        case Step::Select: {
            const int w = s.a % m.Count();
            emit grid->Wnd(w)->SigMouseEvent(w, MOUSE_LEFT_PRESS);
            m.Choose(w);
            break;
        }
        case Step::GetLayout:
            sent = SendPage("GetLayout");
            break;
        }
        if (!sent)
            return "the window did not take the command";
        return std::string();
    }

    // The restore of a mode starts each remembered channel and moves the
    // selection on after each: replayed here once the mode is known.
    void ReplayRestoreSelection()
    {
        if (m_restoreSteps.empty())
            return;
        Model &m = m_model;
        const std::map<int, int> live = m.live;
        const std::map<int, Model::Playback> playbacks = m.playbacks;
        if (m.mode == kLiveMode)
            m.live.clear();
        else
            m.playbacks.clear();
        for (const int w : m_restoreSteps) {
            if (m.mode == kLiveMode)
                m.live[w] = live.at(w);
            else
                m.playbacks[w] = playbacks.at(w);
            m.SelectNextIdle();
        }
        m_restoreSteps.clear();
    }

    // Empty when the window agrees with the model once it has settled.
    std::string Check()
    {
        std::string last;
        const bool settled = suite::SpinUntil(
            [&] {
                if (m_model.kind.count(m_model.mode) == 0 && m_window->PlayMode() == m_model.mode &&
                    !m_window->IsStartingLiveViews()) {
                    // The first visit of a mode takes its layout as the window
                    // keeps it for the mode.
                    m_model.ApplyLayout(m_window->Grid()->GetLayoutType());
                }
                if (m_model.kind.count(m_model.mode) && !m_restoreSteps.empty())
                    ReplayRestoreSelection();
                last = Mismatch();
                return last.empty();
            },
            kSettleMs);
        return settled ? std::string() : last;
    }

    static QString DayOf(const stCameraInfo &camera) { return camera.strStartTime.left(10); }

    std::string Mismatch()
    {
        const Model &m = m_model;
        CMultiPlayWndManger *grid = m_window->Grid();
        PreviewManager *engine = m_window->PreviewMgr();
        std::ostringstream out;
        if (!grid || !engine)
            return "no grid or engine";
        if (m_window->PlayMode() != m.mode)
            out << "mode " << m_window->PlayMode() << ", the model's " << m.mode << "; ";
        if (m_window->IsStartingLiveViews())
            out << "still starting; ";
        if (m.kind.count(m.mode) == 0)
            return out.str() + "the mode's layout is not known yet";
        if (grid->GetLayoutType() != m.kind.at(m.mode))
            out << "layout " << grid->GetLayoutType() << ", the model's " << m.kind.at(m.mode) << "; ";
        if (grid->GetSelWndIndex() != m.selected)
            out << "window " << grid->GetSelWndIndex() << " selected, the model's " << m.selected << "; ";

        // What the window remembers for each mode.
        std::map<int, int> liveShown;
        for (const auto &entry : m_window->PreviewCameras())
            liveShown[entry.first] = entry.second.iChannelNo;
        if (liveShown != m.live)
            out << "live views remembered " << Text(liveShown) << ", the model's " << Text(m.live) << "; ";
        std::map<int, int> playbackShown;
        std::map<int, int> playbackModel;
        for (const auto &entry : m_window->PlaybackCameras()) {
            playbackShown[entry.first] = entry.second.iChannelNo;
            const auto model = m.playbacks.find(entry.first);
            const QString day = QDate::currentDate()
                                    .addDays(model == m.playbacks.end() ? 0 : -model->second.daysAgo)
                                    .toString("yyyy-MM-dd");
            if (model != m.playbacks.end() && DayOf(entry.second) != day)
                out << "window " << entry.first << " plays " << DayOf(entry.second).toStdString() << ", not "
                    << day.toStdString() << "; ";
        }
        for (const auto &entry : m.playbacks)
            playbackModel[entry.first] = entry.second.channel;
        if (playbackShown != playbackModel)
            out << "playbacks remembered " << Text(playbackShown) << ", the model's " << Text(playbackModel) << "; ";

        // What plays now: the engine's operators and the grid's states.
        const std::map<int, int> &playing = m.mode == kLiveMode ? m.live : playbackModel;
        std::list<std::pair<int, CPlayOper *>> opers;
        engine->GetPlayOperList(opers);
        std::map<int, int> operated;
        for (const auto &oper : opers) {
            // An operator made for a window before its start was refused
            // holds no channel: nothing plays there.
            QString channelId;
            engine->GetChannelId(oper.first, channelId);
            if (!channelId.isEmpty())
                operated[oper.first] = channelId.section('-', -1).toInt();
        }
        if (operated != playing)
            out << "operators " << Text(operated) << ", the model's " << Text(playing) << "; ";
        const std::map<int, int> states = grid->GetWndStateMap();
        for (int w = 0; w < m.Count(); ++w) {
            const auto it = states.find(w);
            const int state = it == states.end() ? 0 : it->second;
            const bool plays = playing.count(w) > 0;
            if (plays != (state == CMultiPlayWndManger::kPlaying))
                out << "window " << w << " in state " << state << (plays ? ", playing" : ", idle") << " in the model; ";
        }

        // What the page heard.
        const std::vector<QJsonObject> events = m_host->Events();
        for (const auto &expected : m_expectLive) {
            bool seen = false;
            for (size_t i = m_stepFrom; i < events.size() && !seen; ++i) {
                const QJsonObject success = events[i]["arguments"]["PlaySucess"].toObject();
                seen = success["channelId"].toString() == ChannelId(expected.second) &&
                       success["index"].toInt(-1) == expected.first;
            }
            if (!seen)
                out << "no \"PlaySucess\" of channel " << expected.second << " in window " << expected.first << "; ";
        }
        for (const auto &expected : m_expectPlayback) {
            bool seen = false;
            for (size_t i = m_stepFrom; i < events.size() && !seen; ++i) {
                const QJsonObject args = events[i]["arguments"].toObject();
                seen = events[i]["eventName"].toString() == "PlaybackCtrlCallback" &&
                       args["ctrlType"].toInt(-1) == kCtrlStarted && args["channelNo"].toInt() == expected.second;
            }
            if (!seen)
                out << "no playback start of channel " << expected.second << "; ";
        }
        int lastCount = -1;
        for (size_t i = m_stepFrom; i < events.size(); ++i) {
            const QString name = events[i]["eventName"].toString();
            if (name == "FireWndCount")
                lastCount = events[i]["arguments"]["wndNum"].toInt();
            if (name != "FireTransFunction")
                continue;
            const QString url = events[i]["arguments"]["request"]["url"].toString();
            const QUrlQuery query(url.mid(url.indexOf('?') + 1));
            if (url.contains('?') && query.hasQueryItem("channelId")) {
                const QString channel = query.queryItemValue("channelId");
                if (channel.isEmpty() || channel == "null")
                    out << "a request names channel \"" << channel.toStdString() << "\"; ";
            }
        }
        if (lastCount >= 0 && lastCount != m.Count())
            out << "the page heard " << lastCount << " windows, " << m.Count() << " in the layout; ";
        return out.str();
    }

    static std::string Text(const std::map<int, int> &map)
    {
        std::ostringstream out;
        out << "{";
        for (const auto &entry : map)
            out << " " << entry.first << ":" << entry.second;
        out << " }";
        return out.str();
    }

    QTemporaryDir m_appDir;
    std::unique_ptr<CInProcessHost> m_host;
    std::unique_ptr<CMainWindow> m_window;
    bool m_bCatalogue = false;
    Model m_model;
    size_t m_stepFrom = 0;
    int m_texts = 0;
    std::map<int, int> m_expectLive;     // window -> channel started by the step
    std::map<int, int> m_expectPlayback; // window -> channel started by the step
    std::vector<int> m_restoreSteps;
};

// The sequence's shortest failing form: its prefix up to the failure, then
// single steps left out while it still fails (within the budget).
std::vector<Step> Shrink(std::vector<Step> steps, ModelRun::Failure failure, ModelRun::Failure *last)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kShrinkBudgetMs);
    steps.resize(size_t(failure.step) + 1);
    *last = failure;
    for (size_t i = 0; i < steps.size() && std::chrono::steady_clock::now() < deadline;) {
        std::vector<Step> shorter = steps;
        shorter.erase(shorter.begin() + long(i));
        const ModelRun::Failure f = ModelRun().Run(shorter);
        if (f.step >= 0) {
            shorter.resize(size_t(f.step) + 1);
            steps = shorter;
            *last = f;
        } else {
            ++i;
        }
    }
    return steps;
}

void RunSeed(unsigned seed, int length)
{
    const std::vector<Step> steps = MakeSequence(seed, length);
    const auto started = std::chrono::steady_clock::now();
    const ModelRun::Failure failure = ModelRun().Run(steps);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    std::printf("seed %u: %d steps, %s in %lld ms\n", seed, length, failure.why.empty() ? "passed" : "failed",
                static_cast<long long>(ms));
    std::fflush(stdout);
    if (failure.step < 0 && failure.why.empty())
        return;
    if (failure.step < 0)
        FAIL() << "seed " << seed << ": " << failure.why;
    ModelRun::Failure last;
    const std::vector<Step> shortest = Shrink(steps, failure, &last);
    ADD_FAILURE() << suite::SeedNote(seed) << " failed at step " << failure.step << " ("
                  << steps[size_t(failure.step)].Describe() << "): " << failure.why << "\nshortest failing sequence ("
                  << shortest.size() << " steps), failing at its last step: " << last.why << "\n"
                  << Describe(shortest);
}

TEST(PlayModel, RandomSequencesKeepWhatPlaysWhereTheModelSays)
{
    const int length = EnvNumber("SUITE_PLAY_MODEL_STEPS", kDefaultSteps);
    for (const unsigned seed : kFixedSeeds) {
        SCOPED_TRACE(seed);
        RunSeed(seed, length);
    }
    // A longer run: SUITE_PLAY_MODEL_SEEDS=<n> more seeds from a fresh (or the given) one.
    const int more = EnvNumber("SUITE_PLAY_MODEL_SEEDS", 0);
    if (more <= 0)
        return;
    const unsigned first = suite::TestSeed();
    for (int i = 0; i < more; ++i)
        RunSeed(first + unsigned(i), length);
}

} // namespace
