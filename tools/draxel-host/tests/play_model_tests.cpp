// Random sequences of what the page and the user do with the play windows
// (live and playback starts, pages of the pool, closes, both stop-alls in
// both modes, mode switches by the page and by the pipe, layouts, full
// screen, selection), against the real window over the real pipe with the
// simulated cloud. About one step in five is followed at once by the next,
// as a page sends its commands. A small model (PlayModel.h) says what plays
// in which window after each step; the window's grid, its remembered
// channels, the engine's operators and the events the page received must
// agree with it: every "PlaySucess" and playback start names the channel
// (and day) a window plays, and no event comes that the steps do not
// explain. A failing sequence is shrunk to the shortest one that still
// fails, and printed with its seed. Scripted sequences run beside the seeds.
//
// SUITE_PLAY_MODEL_SEEDS=<n> runs n more seeds (from SUITE_TEST_SEED, or a
// fresh one), SUITE_PLAY_MODEL_STEPS=<n> makes each sequence that long.
#include "AllDayCatalogue.h"
#include "CInProcessHost.h"
#include "PictureCompare.h"
#include "PlayModel.h"

#include "CMainToolBar.h"
#include "CMainWindow.h"
#include "CMultiPlayWndManger.h"
#include "CNetStreamLogic.h"
#include "CPlayOper.h"
#include "CPublicConfig.h"
#include "CSinglePlayWnd.h"
#include "CplaybackToolBar.h"
#include "EngineWait.h"
#include "PreviewManager.h"
#include "halvane/Catalogue.h"
#include "proto/Commands.h"
#include "suite/testing/SpinUntil.h"
#include "suite/testing/TestAppFolder.h"
#include "suite/testing/TestSeed.h"
#include "win32/Profile.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStackedWidget>
#include <QThread>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using playmodel::kLiveMode;
using playmodel::kPlaybackMode;
using playmodel::Model;
using playmodel::Snapshot;
using playmodel::Step;

const char kSerial[] = "MODEL0001";
const char kStoreId[] = "MOD";
// Enough for a page of nine windows and more, so the pool pages on.
constexpr int kChannels = 16;
constexpr int kFirstKind = 2;
// Seeds CI runs, and the length of each sequence.
const unsigned kFixedSeeds[] = {11, 23, 37, 41, 59, 71};
constexpr int kDefaultSteps = 60;
constexpr int kSettleMs = 20000;
// Gaps of the chains of starts: long enough that the next command meets
// the chain running, short enough for the run's time.
constexpr int kStartGapMs = 10;
// A slow page's answers come well after a chain of starts of every channel.
constexpr int kSlowPageMs = 50 * kChannels * kStartGapMs;
// Shrinking a failure re-runs its sequence many times; the shrinking of all
// failures of a test stops after this, so a run with many stays in its time.
constexpr int kShrinkBudgetMs = 120000;
constexpr int kCtrlStarted = 0;
// A decoded picture has many colours, a cleared surface one; a new picture
// differs from the last in many pixels.
constexpr int kDecodedColours = 16;
constexpr int kMovedPixels = 50;
// Pictures a live view shows before its instant replay: the replay plays
// what the window kept of them.
constexpr int kPicturesBeforeReplay = 10;
const int kInstantStop = 4;
const int kInstantQuery = 8;
const char kPoolCallBack[] = "GetChannelsByPageResult";

int EnvNumber(const char *name, int fallback)
{
    const char *text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

QString ChannelId(int channel)
{
    return QStringLiteral("%1-%2").arg(kSerial).arg(channel);
}

int ChannelOf(const QString &channelId)
{
    return channelId.startsWith(QLatin1String(kSerial)) ? channelId.section('-', -1).toInt() : -1;
}

QDate DayOf(int daysAgo)
{
    return QDate::currentDate().addDays(-daysAgo);
}

// One store, one recorder whose channels record all day, every day.
std::string CatalogueJson()
{
    return e2e::AllDayCatalogue(
               {kStoreId, QStringLiteral("模型店"), kSerial, "NVR-16", QStringLiteral("模型%1"), kChannels})
        .toStdString();
}

std::string Text(const std::map<int, int> &map)
{
    std::ostringstream out;
    out << "{";
    for (const auto &entry : map)
        out << " " << entry.first << ":" << entry.second;
    out << " }";
    return out.str();
}

std::string Text(const std::map<int, Model::Playback> &map)
{
    std::ostringstream out;
    out << "{";
    for (const auto &entry : map)
        out << " " << entry.first << ":" << entry.second.channel << "@"
            << DayOf(entry.second.daysAgo).toString("MM-dd").toStdString();
    out << " }";
    return out.str();
}

std::string Text(const std::set<int> &windows)
{
    std::ostringstream out;
    out << "{";
    for (const int w : windows)
        out << " " << w;
    out << " }";
    return out.str();
}

std::string Compact(const QJsonObject &event)
{
    return QJsonDocument(event).toJson(QJsonDocument::Compact).toStdString();
}

// What the windows' engines were asked: an engine that started a live view
// is never asked for a playback's search or seek (the engine of a window
// plays one kind). Each engine runs its commands on a thread of its own.
// The searches can be held back until the window has taken their command.
class EngineKinds {
public:
    EngineKinds()
    {
        const std::shared_ptr<State> state = m_state;
        CNetStreamLogic::SetCommandObserverForTest([state](int wnd, const stPlayOperCmd &cmd) {
            std::unique_lock<std::mutex> lock(state->mutex);
            bool &live = state->live[std::this_thread::get_id()];
            if (cmd.iCmd == PLAYOPER_START_REALPLAY || cmd.iCmd == PLAYOPER_START_SEARCH)
                live = cmd.iCmd == PLAYOPER_START_REALPLAY;
            else if (live && (cmd.iCmd == PLAYOPER_SEEK || cmd.iCmd == PLAYOPER_SEARCH_AT))
                state->wrong.push_back(wnd);
            if (cmd.iCmd == PLAYOPER_START_SEARCH)
                state->released.wait_for(lock, std::chrono::milliseconds(kSettleMs), [&] { return !state->hold; });
        });
    }
    ~EngineKinds()
    {
        HoldSearches(false);
        CNetStreamLogic::SetCommandObserverForTest({});
    }
    void HoldSearches(bool hold)
    {
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            m_state->hold = hold;
        }
        m_state->released.notify_all();
    }
    // Empty while no live engine was asked for a playback.
    std::string Wrong() const
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (m_state->wrong.empty())
            return std::string();
        return "the live view's engine of window " + std::to_string(m_state->wrong.front()) +
               " was asked to seek or search a playback; ";
    }

private:
    struct State {
        mutable std::mutex mutex;
        std::condition_variable released;
        bool hold = false;
        std::map<std::thread::id, bool> live; // the kind each engine last started
        std::vector<int> wrong;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// One run of a sequence: a fresh window linked to a fresh fixture.
class ModelRun {
public:
    // Empty when the whole sequence held; else the step that broke it and why.
    struct Failure {
        int step = -1;
        std::string why;
    };

    // A slow page answers the window's requests only after a chain of
    // starts has run its course: an answer is a command, which finishes
    // the chain at once, so with a quick page no result meets the chain.
    explicit ModelRun(bool slowPage = false) : m_bSlowPage(slowPage)
    {
        engine::SetWaitForTest([](int ms) {
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        });
        std::string error;
        m_bCatalogue = halvane::Catalogue::LoadJson(CatalogueJson(), &error);
        win32::WritePrivateProfileString("Ability", "openSound", "1",
                                         (m_appDir.Path() + "/Vorla.ini").toUtf8().constData());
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
        BeginGroup();
        for (size_t i = 0; i < steps.size(); ++i) {
            f.why = Apply(steps[i]);
            if (f.why.empty() && steps[i].noWait && i + 1 < steps.size())
                continue;
            if (f.why.empty())
                f.why = Settle();
            if (!f.why.empty()) {
                f.step = int(i);
                return f;
            }
            BeginGroup();
        }
        return f;
    }

private:
    std::string Start()
    {
        if (!m_bCatalogue || !m_appDir.IsValid() || !m_host->IsServing())
            return "the fixture did not start";
        // The page answers the pool's requests here, when the step says.
        m_host->Page().SetFault(kPoolCallBack, EPageFault::Drop);
        m_window = std::make_unique<CMainWindow>();
        if (!m_host->WaitConnected())
            return "the window did not link to the fixture's pipe";
        m_window->SetLiveStartGapsForTest(kStartGapMs, kStartGapMs);
        m_window->SetPlaybackStartGapsForTest(kStartGapMs, kStartGapMs);
        if (m_bSlowPage)
            m_host->Page().SetDelay("*", kSlowPageMs);
        m_host->Send(ocx::kCmdShowWindow);
        if (m_host->WaitForEvent("FireInitResult").isEmpty())
            return "no start-up report";
        const QJsonObject data{{"quvexToken", "t"}, {"appKey", "k"}, {"userName", "model"}, {"supportChangLog", 1}};
        m_host->SendPage("Init", QJsonObject{{"layout", kFirstKind}, {"response", QJsonObject{{"data", data}}}});
        m_model.kind[kLiveMode] = kFirstKind;
        m_model.windows = LayoutManager::GetWndCount(kFirstKind);
        std::string why = Check();
        if (why.empty())
            why = Fence();
        m_eventsFrom = m_host->EventCount();
        return why;
    }

    // The window takes the pipe's commands in their order: once the layout's
    // answer to a command sent after the step has come, the step's own
    // command has been handled. What a click or a result set off runs after
    // any command that comes meanwhile, so a second answer is awaited once
    // that has run: its events then come before it, in this group.
    std::string Fence()
    {
        std::string why = LayoutAnswered();
        if (!why.empty())
            return why;
        if (!suite::SpinUntil([&] { return m_window->HostWorkWaiting() == 0; }, kSettleMs))
            return "the window's queued work never ran";
        return LayoutAnswered();
    }
    std::string LayoutAnswered()
    {
        const size_t from = m_host->EventCount();
        if (!m_host->SendPage("GetLayout", QJsonObject()))
            return "the window did not take the command";
        return m_host->WaitForEvent("FireWndCount", from, kSettleMs).isEmpty() ? "no answer to GetLayout"
                                                                               : std::string();
    }

    // A group is the steps sent one after the other without waiting; it
    // starts from a settled window.
    void BeginGroup()
    {
        m_expectLive.clear();
        m_expectPlayback.clear();
        m_model.announced.clear();
        m_observed.clear();
        Observe();
        m_groupSize = 0;
        m_checkPictures = false;
    }

    // The model's state at a moment the window's results could show it: a
    // command sent right after another runs before any result between them.
    void Observe()
    {
        const int shown = m_model.LiveShown() ? kLiveMode : kPlaybackMode;
        m_observed.push_back(Snapshot{shown, m_model.live, m_model.playbacks});
    }

    // Before a step that needs the window to have taken the last one.
    std::string Unsettled()
    {
        if (m_groupSize == 0)
            return std::string();
        const std::string why = Fence();
        Observe();
        return why;
    }

    // The first visit of a mode takes the layout the window keeps for it.
    std::string KnowLayout()
    {
        if (m_model.KindKnown())
            return std::string();
        const bool known = suite::SpinUntil(
            [&] { return m_window->PlayMode() == m_model.mode && !m_window->IsStartingLiveViews(); }, kSettleMs);
        if (!known)
            return "the window never reached the mode's layout";
        m_model.ApplyLayout(m_window->Grid()->GetLayoutType());
        ReplayRestoreSelection();
        Observe();
        return std::string();
    }

    QString StartText(int channel, int daysAgo, bool playback)
    {
        QJsonObject data{{"storeName", "模型店"},
                         {"storeId", kStoreId},
                         {"deviceSerial", kSerial},
                         {"channelNo", channel},
                         {"channelName", QStringLiteral("模型%1").arg(channel)},
                         {"channelId", ChannelId(channel)},
                         {"deviceType", "2"},
                         // Each start is a text of its own: a repeat would be dropped.
                         {"seq", ++m_texts}};
        if (playback && daysAgo > 0) {
            const QString day = DayOf(daysAgo).toString("yyyy-MM-dd");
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

    // A busy machine: the window takes the playback's command (its search
    // held back meanwhile), then its GUI thread is late while the engine's
    // search of the channel ends and posts its answer; the next command of
    // the group then comes in before the window has taken that answer.
    std::string SearchAnsweredBeforeNextCommand(int wnd, int channel)
    {
        struct Release {
            EngineKinds &kinds;
            ~Release() { kinds.HoldSearches(false); }
        } release{m_engineKinds};
        PreviewManager *engine = m_window->PreviewMgr();
        const auto searching = [&] {
            const auto camera = m_window->PlaybackCameras().find(wnd);
            QString id;
            return camera != m_window->PlaybackCameras().end() && camera->second.iChannelNo == channel &&
                   engine->GetChannelId(wnd, id) && ChannelOf(id) == channel;
        };
        if (!suite::SpinUntil(searching, kSettleMs))
            return "the window never started the playback";
        Observe(); // taken: its results may show it
        m_engineKinds.HoldSearches(false);
        CNetStreamLogic *search = engine->GetPlayOper(wnd)->GetEngine();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSettleMs);
        while (search && search->GetRecordList().empty()) {
            if (std::chrono::steady_clock::now() > deadline)
                return "the playback's search was never answered";
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return std::string();
    }

    // The step as the mode it meets reads it.
    Step Resolved(Step s) const
    {
        const bool live = m_model.LiveShown();
        if (s.kind == Step::StartShown) {
            s.kind = live ? Step::LiveStart : Step::PlaybackStart;
            s.b = live ? 0 : s.b;
        } else if (s.kind == Step::StopAllOther) {
            s.kind = live ? Step::StopAllPlayback : Step::StopAllPreview;
        }
        return s;
    }

    std::string Apply(const Step &step)
    {
        const Step s = Resolved(step);
        m_checkPictures = m_checkPictures || s.picture;
        std::string why = s.Direct() ? Unsettled() : std::string();
        if (why.empty())
            why = KnowLayout();
        if (!why.empty())
            return why;
        ++m_groupSize;
        Model &m = m_model;
        CMultiPlayWndManger *grid = m_window->Grid();
        // The grid makes windows as layouts need them and keeps them.
        m.windows = std::max(m.windows, grid->WndCount());
        bool sent = true;
        switch (s.kind) {
        case Step::LiveStart: {
            if (!m.LiveShown())
                return std::string();
            const QString text = StartText(s.a, 0, false);
            sent = s.pipe ? m_host->Send(ocx::kCmdStartPreview, text.toStdString())
                          : m_host->SendPage("StartPreview", QJsonDocument::fromJson(text.toUtf8()).object());
            const int target = m.StartWnd();
            const int playing = m.LiveWndOf(s.a);
            if (playing >= 0 && m.Shown(playing)) {
                m.Choose(playing, true);
                break;
            }
            if (playing >= 0)
                m.live.erase(playing);
            m.live[target] = s.a;
            m.SelectNextIdle(true);
            m_expectLive[target] = s.a;
            break;
        }
        case Step::PlaybackStart: {
            if (m.mode != kPlaybackMode)
                return std::string();
            const QString text = StartText(s.a, s.b, true);
            m_engineKinds.HoldSearches(s.engineAhead);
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
                m.Choose(wnd, true);
            else
                m.SelectNextIdle(true);
            m_expectPlayback[wnd] = {s.a, s.b};
            if (sent && s.engineAhead)
                return SearchAnsweredBeforeNextCommand(wnd, s.a);
            break;
        }
        case Step::MultiStart:
            // The compact view has no pool.
            return m.mode == playmodel::kCompactMode ? std::string() : StartPoolPage();
        case Step::CloseOne: {
            std::vector<int> shown;
            for (int w = 0; w < m.Count(); ++w)
                if (m.Busy(w))
                    shown.push_back(w);
            if (shown.empty())
                return std::string();
            const int w = shown[size_t(s.a) % shown.size()];
            emit grid->Wnd(w)->SigClickedClose(w);
            m.Choose(w, true);
            if (m.LiveShown())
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
            m.Choose(0, true);
            break;
        case Step::StopAllPlayback:
            sent = s.pipe ? m_host->Send(ocx::kCmdStopAllPlayback) : SendPage("StopAllPlayback");
            m.playbacks.clear();
            // The next start fills the first window; the page is not told.
            if (m.mode == kPlaybackMode)
                m.Choose(0, false);
            break;
        case Step::CloseAllBar:
            if (m.LiveShown()) {
                // The bar closes each window that plays, selecting it, then
                // selects the first. A window that only was selected when a
                // start found its channel playing elsewhere plays nothing.
                emit m_window->MainToolBar()->SigMainToolBtns(CMainToolBar::kCloseAll, true);
                for (const auto &entry : m.live)
                    m.announced.insert(entry.first);
                if (!m.live.empty())
                    m.Choose(0, true);
                m.live.clear();
            } else {
                emit m_window->PlaybackToolBar()->SigPlaybackToolBtns(CplaybackToolBar::kCloseAll, true);
                m.playbacks.clear();
            }
            break;
        case Step::Mode:
            sent = s.pipe && s.a != playmodel::kCompactMode ? m_host->Send(ocx::kCmdChangeMode, std::string(), s.a)
                                                            : SendPage("ChangeModel", QJsonObject{{"model", s.a}});
            SwitchMode(s.a);
            break;
        case Step::Layout:
            // The compact view's layout is the page's own.
            if (m.mode == playmodel::kCompactMode)
                return std::string();
            sent = SendPage("OPen_SetLayout", QJsonObject{{"Layout", s.a}});
            m.ApplyLayout(s.a);
            break;
        case Step::FullScreen:
            if (m.LiveShown())
                emit m_window->MainToolBar()->SigMainToolBtns(CMainToolBar::kMaxMin, true);
            else
                emit m_window->PlaybackToolBar()->SigPlaybackToolBtns(CplaybackToolBar::kFullscreen, true);
            break;
        case Step::Select: {
            const int w = s.a % m.Count();
            emit grid->Wnd(w)->SigMouseEvent(w, MOUSE_LEFT_PRESS);
            m.Choose(w, true);
            break;
        }
        case Step::GetLayout:
            sent = SendPage("GetLayout");
            break;
        case Step::InstantReplay:
            return InstantReplay(s.a);
        case Step::StartShown:
        case Step::StopAllOther:
            break; // resolved above
        }
        if (!sent)
            return "the window did not take the command";
        return std::string();
    }

    void SwitchMode(int mode)
    {
        Model &m = m_model;
        if (mode == m.mode)
            return;
        m.mode = mode;
        m.Choose(0, false);
        // What played when the mode was left comes back in the first
        // windows, in window order.
        if (m.LiveShown()) {
            std::map<int, int> back;
            for (const auto &entry : m.live)
                back[int(back.size())] = entry.second;
            m.live = back;
            for (const auto &entry : back) {
                m_expectLive[entry.first] = entry.second;
                m_restoreSteps.push_back(entry.first);
            }
        } else {
            std::map<int, Model::Playback> back;
            for (const auto &entry : m.playbacks)
                back[int(back.size())] = entry.second;
            m.playbacks = back;
            for (const auto &entry : back) {
                m_expectPlayback[entry.first] = entry.second;
                m_restoreSteps.push_back(entry.first);
            }
        }
        if (m.KindKnown())
            ReplayRestoreSelection();
        // The next command finishes the restore first: the restored windows
        // play, if only until that command replaces one, and report it.
        Observe();
    }

    // The restore of a mode starts each remembered channel and moves the
    // selection on after each, telling the page.
    void ReplayRestoreSelection()
    {
        Model &m = m_model;
        const std::map<int, int> live = m.live;
        const std::map<int, Model::Playback> playbacks = m.playbacks;
        if (m_restoreSteps.empty())
            return;
        if (m.LiveShown())
            m.live.clear();
        else
            m.playbacks.clear();
        for (const int w : m_restoreSteps) {
            if (m.LiveShown())
                m.live[w] = live.at(w);
            else
                m.playbacks[w] = playbacks.at(w);
            m.SelectNextIdle(true);
        }
        m_restoreSteps.clear();
    }

    // The page's StartMultiPreview: the window asks the page for a page of
    // the store's channels; the answer goes once the request is seen, and
    // the step ends there, the page's starts still running.
    std::string StartPoolPage()
    {
        Model &m = m_model;
        const size_t from = m_host->EventCount();
        if (!SendPage("StartMultiPreview", QJsonObject{{"storeId", kStoreId}}))
            return "the window did not take the command";
        QJsonObject request;
        const bool asked = suite::SpinUntil(
            [&] {
                const std::vector<QJsonObject> events = m_host->Events();
                for (size_t i = from; i < events.size() && request.isEmpty(); ++i) {
                    const QJsonObject r = events[i]["arguments"]["request"].toObject();
                    if (events[i]["eventName"].toString() == "FireTransFunction" &&
                        r["callBack"].toString() == kPoolCallBack)
                        request = r;
                }
                return !request.isEmpty();
            },
            kSettleMs);
        if (!asked)
            return "no request for a page of the store's channels";
        Observe();
        m_host->Page().ClearRules(kPoolCallBack);
        const ST_PAGE_ANSWER answer = m_host->Page().Answer(request);
        m_host->Page().SetFault(kPoolCallBack, EPageFault::Drop);
        std::vector<int> rows;
        for (const QJsonValue &row : answer.response["data"]["rows"].toArray())
            rows.push_back(row["channelNo"].toInt());
        if (!m_host->SendPage("TransFunctionResult", answer.Command().value("arguments")))
            return "the window did not take the page's answer";
        m.StartPool(rows);
        Observe(); // the page's rows play, as a restore's do, before the next command
        for (const auto &entry : m.live)
            if (m.LiveShown())
                m_expectLive[entry.first] = entry.second;
        for (const auto &entry : m.playbacks)
            if (m.mode == kPlaybackMode)
                m_expectPlayback[entry.first] = entry.second;
        return std::string();
    }

    // The end of a group: the window agrees with the model once settled,
    // and every event of the group is one its steps explain.
    std::string Settle()
    {
        // The group's commands run, and a chain of starts they set off ends
        // by itself, first: the fence's command would finish the chain at
        // once, and no result would ever meet it in its middle.
        const bool ended = suite::SpinUntil(
            [&] { return m_window->HostWorkWaiting() == 0 && !m_window->IsStartingLiveViews(); }, kSettleMs);
        std::string why = ended ? Fence() : "the chain of starts never ended";
        if (why.empty())
            why = Check();
        if (why.empty())
            why = m_engineKinds.Wrong();
        if (why.empty() && m_checkPictures)
            why = PicturesMove();
        if (why.empty())
            why = Fence();
        if (why.empty()) {
            Observe();
            why = EventsUnexplained();
        }
        m_eventsFrom = m_host->EventCount();
        return why;
    }

    // The surfaces of a play window (live or playback video, and the
    // instant replay's): the one shown. Null when the grid has none.
    QStackedWidget *Surfaces(int w)
    {
        QWidget *video = QWidget::find(WId(m_window->Grid()->GetPlayHwnd(w)));
        return video ? qobject_cast<QStackedWidget *>(video->parentWidget()) : nullptr;
    }
    QImage Picture(int w)
    {
        QStackedWidget *surfaces = Surfaces(w);
        return surfaces ? surfaces->currentWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
    }
    static bool Decoded(const QImage &picture) { return DistinctColours(picture) > kDecodedColours; }
    // Counts the new decoded pictures the window shows, until `enough` of
    // them or until `gone` says the play ended; whether enough came.
    bool PicturesShown(int w, int enough, const std::function<bool()> &gone = {})
    {
        QImage last;
        int shown = 0;
        suite::SpinUntil(
            [&] {
                const QImage now = Picture(w);
                if (Decoded(now) && (last.isNull() || DifferentPixels(last, now) > kMovedPixels)) {
                    ++shown;
                    last = now;
                }
                return shown >= enough || (gone && gone());
            },
            kSettleMs);
        return shown >= enough;
    }

    // Each window the page heard play in the group, and that still plays in
    // view, shows a moving picture.
    std::string PicturesMove()
    {
        std::set<int> windows;
        for (const auto &entry : m_expectLive)
            windows.insert(entry.first);
        for (const auto &entry : m_expectPlayback)
            windows.insert(entry.first);
        std::ostringstream out;
        for (const int w : windows)
            if (m_model.Shown(w) && !PicturesShown(w, 2))
                out << "window " << w << ", told it plays, shows no moving picture; ";
        return out.str();
    }

    bool ReplayPlays(int w)
    {
        stInstantRequst query(kInstantQuery);
        query.iWndIndex = w;
        m_window->PreviewMgr()->HandleInstantRequest(w, query);
        return query.stInfo.bPlaying;
    }
    bool ShowsReplay(int w)
    {
        QStackedWidget *surfaces = Surfaces(w);
        return surfaces && WId(surfaces->currentWidget()->winId()) == WId(m_window->Grid()->GetFishPlayHwnd(w));
    }

    // The user's instant replay in the k-th playing window in view, by its
    // button (which selects the window): once the live view has run a
    // while, for the replay to hold something, the replay shows a moving
    // picture while it plays; then the user ends it.
    std::string InstantReplay(int k)
    {
        Model &m = m_model;
        std::vector<int> playing;
        for (int w = 0; w < m.Count() && m.LiveShown(); ++w)
            if (m.Busy(w))
                playing.push_back(w);
        if (playing.empty())
            return std::string();
        const int w = playing[size_t(k) % playing.size()];
        CMultiPlayWndManger *grid = m_window->Grid();
        if (!PicturesShown(w, kPicturesBeforeReplay))
            return "window " + std::to_string(w) + " shows no live view to replay";
        emit grid->Wnd(w)->SigMouseEvent(w, MOUSE_LEFT_PRESS);
        m.Choose(w, true);
        emit grid->sigSubToolFunction(CMultiPlayWndManger::kInstantTool, true, w);
        if (!suite::SpinUntil([&] { return ShowsReplay(w); }, kSettleMs))
            return "window " + std::to_string(w) + " never showed its instant replay";
        const bool moved = PicturesShown(w, 2, [&] { return !ReplayPlays(w) || !ShowsReplay(w); });
        stInstantRequst stop(kInstantStop);
        stop.iWndIndex = w;
        emit grid->sigInstantToolFunction(stop);
        if (!moved)
            return "the instant replay in window " + std::to_string(w) + " shows no moving picture";
        if (!suite::SpinUntil([&] { return !ShowsReplay(w); }, kSettleMs))
            return "window " + std::to_string(w) + " stayed on its ended instant replay";
        return std::string();
    }

    // Only the starts whose channel still plays when the group ends report
    // their start: one stopped right after it was sent never started.
    void KeepExpectationsThatStillPlay()
    {
        const Model &m = m_model;
        for (auto it = m_expectLive.begin(); it != m_expectLive.end();) {
            const auto now = m.live.find(it->first);
            const bool plays = m.LiveShown() && now != m.live.end() && now->second == it->second;
            it = plays ? std::next(it) : m_expectLive.erase(it);
        }
        for (auto it = m_expectPlayback.begin(); it != m_expectPlayback.end();) {
            const auto now = m.playbacks.find(it->first);
            const bool plays = m.mode == kPlaybackMode && now != m.playbacks.end() && now->second == it->second;
            it = plays ? std::next(it) : m_expectPlayback.erase(it);
        }
    }

    // Empty when the window agrees with the model once it has settled.
    std::string Check()
    {
        KeepExpectationsThatStillPlay();
        std::string last;
        const bool settled = suite::SpinUntil(
            [&] {
                if (!m_model.KindKnown() && m_window->PlayMode() == m_model.mode && !m_window->IsStartingLiveViews()) {
                    // The first visit of a mode takes its layout as the window
                    // keeps it for the mode.
                    m_model.ApplyLayout(m_window->Grid()->GetLayoutType());
                    ReplayRestoreSelection();
                }
                last = Mismatch();
                return last.empty();
            },
            kSettleMs);
        return settled ? std::string() : last;
    }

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
        if (!m.KindKnown())
            return out.str() + "the mode's layout is not known yet";
        if (grid->GetLayoutType() != m.Kind())
            out << "layout " << grid->GetLayoutType() << ", the model's " << m.Kind() << "; ";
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
            const QString day = DayOf(model == m.playbacks.end() ? 0 : model->second.daysAgo).toString("yyyy-MM-dd");
            const QString remembered = entry.second.strStartTime.left(10);
            if (model != m.playbacks.end() && remembered != day)
                out << "window " << entry.first << " plays " << remembered.toStdString() << ", not "
                    << day.toStdString() << "; ";
        }
        for (const auto &entry : m.playbacks)
            playbackModel[entry.first] = entry.second.channel;
        if (playbackShown != playbackModel)
            out << "playbacks remembered " << Text(playbackShown) << ", the model's " << Text(playbackModel) << "; ";

        // What plays now: the engine's operators and the grid's states.
        const std::map<int, int> &playing = m.LiveShown() ? m.live : playbackModel;
        std::list<std::pair<int, CPlayOper *>> opers;
        engine->GetPlayOperList(opers);
        std::map<int, int> operated;
        for (const auto &oper : opers) {
            // An operator made for a window before its start was refused
            // holds no channel: nothing plays there.
            QString channelId;
            engine->GetChannelId(oper.first, channelId);
            if (!channelId.isEmpty())
                operated[oper.first] = ChannelOf(channelId);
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

        // What the page heard: each start of the group that still plays.
        const std::vector<QJsonObject> events = m_host->Events();
        for (const auto &expected : m_expectLive) {
            bool seen = false;
            for (size_t i = m_eventsFrom; i < events.size() && !seen; ++i) {
                const QJsonObject success = events[i]["arguments"]["PlaySucess"].toObject();
                seen = success["channelId"].toString() == ChannelId(expected.second) &&
                       success["index"].toInt(-1) == expected.first;
            }
            if (!seen)
                out << "no \"PlaySucess\" of channel " << expected.second << " in window " << expected.first << "; ";
        }
        for (const auto &expected : m_expectPlayback) {
            bool seen = false;
            for (size_t i = m_eventsFrom; i < events.size() && !seen; ++i)
                seen = IsPlaybackStart(events[i]) && StartedChannel(events[i]) == expected.second.channel &&
                       StartedDay(events[i]) == DayOf(expected.second.daysAgo);
            if (!seen)
                out << "no playback start of channel " << expected.second.channel << " on "
                    << DayOf(expected.second.daysAgo).toString("yyyy-MM-dd").toStdString() << " (window "
                    << expected.first << "); ";
        }
        int lastCount = -1;
        for (size_t i = m_eventsFrom; i < events.size(); ++i) {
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

    static bool IsPlaybackStart(const QJsonObject &event)
    {
        return event["eventName"].toString() == "PlaybackCtrlCallback" &&
               event["arguments"]["ctrlType"].toInt(-1) == kCtrlStarted;
    }
    static int StartedChannel(const QJsonObject &event) { return event["arguments"]["channelNo"].toInt(); }
    static QDate StartedDay(const QJsonObject &event)
    {
        return QDateTime::fromSecsSinceEpoch(event["arguments"]["curTime"].toString().toLongLong()).date();
    }

    // Whether some moment of the group had the channel playing in the window
    // (window -1: in any window) in the mode, on the day when one is given.
    bool Played(int mode, int window, int channel, const QDate &day = QDate()) const
    {
        for (const Snapshot &s : m_observed) {
            if (s.mode != mode)
                continue;
            if (mode == kLiveMode) {
                for (const auto &entry : s.live)
                    if ((window < 0 || entry.first == window) && entry.second == channel)
                        return true;
                continue;
            }
            for (const auto &entry : s.playbacks)
                if ((window < 0 || entry.first == window) && entry.second.channel == channel &&
                    (!day.isValid() || DayOf(entry.second.daysAgo) == day))
                    return true;
        }
        return false;
    }

    // Empty when each event of the group is one its steps explain.
    std::string EventsUnexplained() const
    {
        const std::vector<QJsonObject> events = m_host->Events();
        for (size_t i = m_eventsFrom; i < events.size(); ++i) {
            const QJsonObject &event = events[i];
            const QString name = event["eventName"].toString();
            const QJsonObject args = event["arguments"].toObject();
            std::string why;
            if (name == "NotifyEvent" && args.contains("PlaySucess")) {
                const QJsonObject success = args["PlaySucess"].toObject();
                if (!Played(kLiveMode, success["index"].toInt(-1), ChannelOf(success["channelId"].toString())))
                    why = "names a channel that does not play in that window";
            } else if (IsPlaybackStart(event)) {
                if (!Played(kPlaybackMode, -1, StartedChannel(event), StartedDay(event)))
                    why = "names a channel and day that play in no window";
            } else if (name == "PlayChannelChanged") {
                const int mode = args["playMode"].toString() == "playback" ? kPlaybackMode : kLiveMode;
                if (!Played(mode, -1, ChannelOf(args["channelId"].toString())))
                    why = "names a channel that plays in no window";
            } else if (name == "FireWndInfo") {
                if (!m_model.announced.count(args["wndId"].toInt(-1)))
                    why = "tells of a selection the page and the user did not make";
            }
            if (!why.empty())
                return "the page got " + Compact(event) + ", which " + why + " (live " + Text(m_model.live) +
                       ", playbacks " + Text(m_model.playbacks) + ", selection reported for " +
                       Text(m_model.announced) + ")";
        }
        return std::string();
    }

    const bool m_bSlowPage;
    suite::TestAppFolder<CPublicConfig> m_appDir; // outlives the window and its settings
    EngineKinds m_engineKinds;                    // outlives the window and its engines
    std::unique_ptr<CInProcessHost> m_host;
    std::unique_ptr<CMainWindow> m_window;
    bool m_bCatalogue = false;
    Model m_model;
    size_t m_eventsFrom = 0; // the first event of the group
    int m_texts = 0;
    int m_groupSize = 0; // steps sent since the window last settled
    std::vector<Snapshot> m_observed;
    std::map<int, int> m_expectLive;                 // window -> channel started in the group
    std::map<int, Model::Playback> m_expectPlayback; // window -> channel and day started in the group
    std::vector<int> m_restoreSteps;
    bool m_checkPictures = false; // a step of the group asks for moving pictures
};

// The sequence's shortest failing form: its prefix up to the failure, then
// single steps left out while it still fails (within the budget).
std::vector<Step> Shrink(std::vector<Step> steps, ModelRun::Failure failure, ModelRun::Failure *last,
                         std::chrono::steady_clock::time_point deadline)
{
    steps.resize(size_t(failure.step) + 1);
    steps.back().noWait = false;
    *last = failure;
    for (size_t i = 0; i < steps.size() && std::chrono::steady_clock::now() < deadline;) {
        std::vector<Step> shorter = steps;
        shorter.erase(shorter.begin() + long(i));
        const ModelRun::Failure f = ModelRun().Run(shorter);
        if (f.step >= 0) {
            shorter.resize(size_t(f.step) + 1);
            shorter.back().noWait = false;
            steps = shorter;
            *last = f;
        } else {
            ++i;
        }
    }
    return steps;
}

void RunSeed(unsigned seed, int length, std::chrono::steady_clock::time_point shrinkDeadline)
{
    const std::vector<Step> steps = playmodel::MakeSequence(seed, length);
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
    const std::vector<Step> shortest = Shrink(steps, failure, &last, shrinkDeadline);
    ADD_FAILURE() << suite::SeedNote(seed) << " failed at step " << failure.step << " ("
                  << steps[size_t(failure.step)].Describe() << "): " << failure.why << "\nthe sequence so far:\n"
                  << playmodel::Describe(steps, size_t(failure.step) + 1) << "shortest failing sequence ("
                  << shortest.size() << " steps), failing at its last step: " << last.why << "\n"
                  << playmodel::Describe(shortest, shortest.size());
}

TEST(PlayModel, RandomSequencesKeepWhatPlaysWhereTheModelSays)
{
    const int length = EnvNumber("SUITE_PLAY_MODEL_STEPS", kDefaultSteps);
    const auto shrinkDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kShrinkBudgetMs);
    for (const unsigned seed : kFixedSeeds) {
        SCOPED_TRACE(seed);
        RunSeed(seed, length, shrinkDeadline);
    }
    // A longer run: SUITE_PLAY_MODEL_SEEDS=<n> more seeds from a fresh (or the given) one.
    const int more = EnvNumber("SUITE_PLAY_MODEL_SEEDS", 0);
    if (more <= 0)
        return;
    const unsigned first = suite::TestSeed();
    // scripts/test.sh shows this line after ctest, which shows a passed test's output nowhere.
    std::printf("random play-window sequences: %d more from %s\n", more, suite::SeedNote(first).c_str());
    std::fflush(stdout);
    for (int i = 0; i < more; ++i)
        RunSeed(first + unsigned(i), length, shrinkDeadline);
}

// Sequences written out: what a page does while a restore or a page of the
// pool is starting, and what the page must not be told.
Step Live(int channel, bool noWait = false)
{
    return Step{Step::LiveStart, channel, 0, false, noWait};
}
Step Playback(int channel, int daysAgo, bool noWait = false)
{
    return Step{Step::PlaybackStart, channel, daysAgo, false, noWait};
}
Step ModeStep(int mode, bool noWait = false)
{
    return Step{Step::Mode, mode, 0, false, noWait};
}
Step Of(Step::Kind kind, int a = 0, bool noWait = false)
{
    return Step{kind, a, 0, false, noWait};
}
// The control's call through the pipe, not the page's command.
Step ByPipe(Step s)
{
    s.pipe = true;
    return s;
}
// A busy machine: the playback's search is answered before the next command is taken.
Step EngineAhead(Step s)
{
    s.engineAhead = true;
    return s;
}
// Once the group settles, the windows it started show moving pictures.
Step Pictured(Step s)
{
    s.picture = true;
    return s;
}

struct ScriptedSequence {
    const char *name;
    std::vector<Step> steps;
    bool slowPage = false;
};

const ScriptedSequence kScripted[] = {
    {"a live start right after the return to live view fills the window after the restored ones",
     {Of(Step::Layout, 2), Live(13), Live(6), ModeStep(kPlaybackMode), ModeStep(kLiveMode, true), Live(8)}},
    {"a playback start right after the return to playback fills the window after the restored ones",
     {ModeStep(kPlaybackMode), Playback(13, 0), Playback(6, 0), ModeStep(kLiveMode), ModeStep(kPlaybackMode, true),
      Playback(8, 0)}},
    {"a channel the restore has still to bring back is not started twice",
     {Live(1), Live(2), Live(3), ModeStep(kPlaybackMode), ModeStep(kLiveMode, true), Live(3)}},
    {"a restore that closes a gap names each window's new channel",
     {Of(Step::Layout, 6), Of(Step::MultiStart), Of(Step::CloseOne, 0), ModeStep(kPlaybackMode), ModeStep(kLiveMode)},
     true},
    {"a playback restore that closes a gap plays each channel at its own day",
     {ModeStep(kPlaybackMode), Of(Step::Layout, 6), Playback(1, 1), Of(Step::Select, 1), Playback(2, 2),
      Of(Step::Select, 2), Playback(3, 1), Of(Step::Select, 3), Playback(4, 2), Of(Step::Select, 4), Playback(5, 1),
      Of(Step::Select, 5), Playback(6, 2), Of(Step::CloseOne, 0), ModeStep(kLiveMode), ModeStep(kPlaybackMode)},
     true},
    {"playbacks asked for while a page of the pool starts each play their own day",
     {ModeStep(kPlaybackMode), Of(Step::MultiStart, 0, true), Playback(9, 6, true), Playback(2, 1)}},
    {"each playback comes back at its own day",
     {ModeStep(kPlaybackMode), Playback(3, 3), Of(Step::Select, 1), Playback(4, 2), ModeStep(kLiveMode),
      ModeStep(kPlaybackMode)}},
    {"the page's stop of all playbacks selects the first window without telling the page",
     {ModeStep(kPlaybackMode), Playback(1, 0), Playback(2, 0), Of(Step::Select, 1), Of(Step::StopAllPlayback)}},
    {"a start stopped right after it was sent reports no success",
     {Live(1, true), Of(Step::StopAllPreview), Live(2, true), Of(Step::StopAllPreview), Live(3), Live(4, true),
      ModeStep(kPlaybackMode), Live(5, true), ModeStep(kLiveMode, true), Of(Step::StopAllPreview)}},
    {"the instant replay of a window whose first picture came from a restore shows it",
     {Of(Step::Layout, 2), Of(Step::Select, 3), Live(6), ModeStep(kPlaybackMode), ModeStep(kLiveMode),
      Of(Step::InstantReplay, 0)}},
    {"the instant replay of a window restored into the compact view shows it",
     {Of(Step::Layout, 2), Of(Step::Select, 3), Live(6), ModeStep(kPlaybackMode), ModeStep(playmodel::kCompactMode),
      Of(Step::InstantReplay, 0)}},
    {"the control's stop of all playbacks right after a live start leaves it playing",
     {Of(Step::Layout, 6), Live(16, true), Pictured(ByPipe(Of(Step::StopAllPlayback)))}},
    {"the page's stop of all playbacks right after a live start leaves it playing",
     {Of(Step::Layout, 6), Live(16, true), Pictured(Of(Step::StopAllPlayback))}},
    {"a playback's search that ends after the switch to the compact view leaves the restored live view playing",
     {Of(Step::Layout, 2), Live(3), ModeStep(kPlaybackMode), EngineAhead(Playback(7, 1, true)),
      Pictured(ModeStep(playmodel::kCompactMode))}},
    {"a start of a channel playing elsewhere leaves the selected window without engine",
     {Of(Step::Layout, 2), Live(16), Of(Step::Select, 3), Live(16), Of(Step::CloseOne, 0), Of(Step::Select, 2),
      Of(Step::CloseAllBar), Of(Step::Select, 0)}},
};

TEST(PlayModel, ScriptedSequencesKeepWhatPlaysWhereTheModelSays)
{
    for (const ScriptedSequence &row : kScripted) {
        SCOPED_TRACE(row.name);
        const ModelRun::Failure f = ModelRun(row.slowPage).Run(row.steps);
        EXPECT_TRUE(f.why.empty()) << row.name << ": failed at step " << f.step << ": " << f.why
                                   << "\nthe sequence so far:\n"
                                   << playmodel::Describe(row.steps, size_t(f.step) + 1);
    }
}

} // namespace
