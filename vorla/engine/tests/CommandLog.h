// Records the commands the engines' loops take (through the engine's test
// observer), per window.
#pragma once

#include "CNetStreamLogic.h"
#include "CPlayOper.h"
#include "SpinUntil.h"

#include <mutex>
#include <utility>
#include <vector>

// Collects the commands the engines' loops take, per window.
class CommandLog {
public:
    CommandLog()
    {
        CNetStreamLogic::SetCommandObserverForTest([this](int wnd, const stPlayOperCmd &cmd) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_commands.push_back({wnd, cmd});
        });
    }
    ~CommandLog() { CNetStreamLogic::SetCommandObserverForTest({}); }

    std::vector<stPlayOperCmd> Of(int wnd) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<stPlayOperCmd> out;
        for (const auto &entry : m_commands)
            if (entry.first == wnd)
                out.push_back(entry.second);
        return out;
    }
    std::vector<int> CodesOf(int wnd) const
    {
        std::vector<int> codes;
        for (const auto &cmd : Of(wnd))
            codes.push_back(cmd.iCmd);
        return codes;
    }
    // Waits until the loop took a marker command pushed after everything else.
    bool WaitForMarker(CPlayOper &oper)
    {
        oper.SyncStop();
        return SpinUntil([&] {
            const auto codes = CodesOf(oper.GetWndIndex());
            return !codes.empty() && codes.back() == PLAYOPER_SYNC_STOP;
        });
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<int, stPlayOperCmd>> m_commands;
};
