// A grid of native cells played through PreviewManager, live or recorded
// (a search of today, then the last recorded minute): what the benchmarks of
// commands over every window share.
#pragma once

#include "CPlayOper.h"
#include "CPublicConfig.h"
#include "CTesmarWapper.h"
#include "PreviewManager.h"
#include "stInitParam.h"

#include "../common/BenchLive.h"

#include <QElapsedTimer>

#include <functional>
#include <set>
#include <vector>

namespace bench {

enum class GridMode { Live, Playback };

// The engine signed in to the simulated cloud, for a benchmark's main.
inline void SignInEngine()
{
    stInitParam param;
    param.quvexToken = "token";
    CPublicConfig::GetInstance()->SetInitParam(param);
    CTesmarWapper::Tesmar_InitLib_SDK("auth", "plat", "bench");
}

class ManagedGrid {
public:
    using ResultHook = std::function<void(const stPlayResultParam &)>;

    // cells windows, each with its native cell; every result of a window of
    // the grid goes to onResult.
    ManagedGrid(const std::vector<const halvane::ChannelInfo *> &channels, int level, GridMode mode, int cells,
                ResultHook onResult, qint64 giveUpMs)
        : m_channels(channels), m_level(level), m_mode(mode), m_cells(cells), m_giveUpMs(giveUpMs),
          m_onResult(std::move(onResult)), m_grid(cells)
    {
        for (int i = 0; i < cells; ++i)
            m_manager.SetPlayHwnd(i, HWND(m_grid.cells[size_t(i)]->winId()));
        QObject::connect(&m_manager, &PreviewManager::sig_ReportPlayResult, &m_manager,
                         [this](stPlayResultParam param) {
                             if (param.iWndIndex < 0 || param.iWndIndex >= m_cells)
                                 return;
                             m_onResult(param);
                             // A playback starts at the last recorded minute the search found.
                             if (param.enMsgType == PLAYRESULT_SEARCH_FINISHED && !param.vecRecordFrame.empty() &&
                                 m_searching.erase(param.iWndIndex))
                                 m_manager.GetPlayOper(param.iWndIndex)
                                     ->SeekPlayByTime(param.vecRecordFrame.back().tEndTime - 60, 0, 0);
                         });
    }
    ~ManagedGrid() { m_manager.DeleteOper(-1); }

    // Starts the window's channel: live, or a search that then plays.
    void Start(int index)
    {
        const auto *channel = m_channels[size_t(index) % m_channels.size()];
        stCameraInfo camera;
        camera.strDeviceSerial = QString::fromStdString(channel->serial);
        camera.iChannelNo = channel->channelNo;
        camera.iVideoLevel = m_level;
        if (m_mode == GridMode::Live) {
            m_manager.StartPreView(index, camera, true);
        } else {
            m_searching.insert(index);
            m_manager.StartPlayBack(index, camera, false, 0);
        }
    }

    // Runs the event loop until done holds; the milliseconds on clock then
    // (-1 when it gave up).
    double Until(const std::function<bool()> &done, const QElapsedTimer &clock) const
    {
        return RunUntil(done, clock, m_giveUpMs);
    }
    double Until(const std::function<bool()> &done) const
    {
        QElapsedTimer clock;
        clock.start();
        return Until(done, clock);
    }

    PreviewManager &Manager() { return m_manager; }
    QWidget *Cell(int index) const { return m_grid.cells[size_t(index)]; }
    GridMode Mode() const { return m_mode; }

private:
    std::vector<const halvane::ChannelInfo *> m_channels;
    int m_level;
    GridMode m_mode;
    int m_cells;
    qint64 m_giveUpMs;
    std::set<int> m_searching; // playback windows waiting for their search
    ResultHook m_onResult;
    NativeGrid m_grid;
    PreviewManager m_manager;
};

} // namespace bench
