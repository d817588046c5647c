// The seeks the play engines take, by window, while a SeekLog lives: what
// a late result did to a window's engine, seen where the engine takes its
// commands.
#pragma once

#include "CNetStreamLogic.h"
#include "CPlayOper.h"
#include "PreviewManager.h"
#include "stPlayOperCmd.h"
#include "suite/testing/SpinUntil.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

class SeekLog {
public:
    SeekLog()
    {
        // Shared: an engine thread may still hold the observer a moment
        // after the log is gone.
        std::shared_ptr<Taken> taken = m_taken;
        CNetStreamLogic::SetCommandObserverForTest([taken](int wnd, const stPlayOperCmd &cmd) {
            if (cmd.iCmd == PLAYOPER_SEEK || cmd.iCmd == kMarker)
                taken->Add(wnd, cmd.iCmd, cmd.tStartTime);
        });
    }
    ~SeekLog() { CNetStreamLogic::SetCommandObserverForTest({}); }
    SeekLog(const SeekLog &) = delete;
    SeekLog &operator=(const SeekLog &) = delete;

    // The seeks the window's engine took (those to `from` only, when given),
    // once it took every command asked of it so far: a marker it ignores,
    // pushed last, shows that.
    int SeeksOf(PreviewManager &engine, int index, time_t from = kAny)
    {
        QCoreApplication::processEvents();
        std::list<std::pair<int, CPlayOper *>> opers;
        engine.GetPlayOperList(opers);
        for (const auto &oper : opers) {
            if (oper.first != index || !oper.second->GetEngine())
                continue;
            const int before = m_taken->Count(index, kMarker, kAny);
            stPlayOperCmd marker;
            marker.iCmd = kMarker;
            oper.second->GetEngine()->PushCommand(marker);
            EXPECT_TRUE(suite::SpinUntil([&] { return m_taken->Count(index, kMarker, kAny) > before; }));
        }
        return m_taken->Count(index, PLAYOPER_SEEK, from);
    }

private:
    static constexpr int kMarker = 7; // a code the engine ignores
    static constexpr time_t kAny = -1;
    class Taken {
    public:
        void Add(int wnd, int code, time_t from)
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_commands.push_back({wnd, code, from});
        }
        int Count(int wnd, int code, time_t from)
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            return int(std::count_if(m_commands.begin(), m_commands.end(), [&](const Command &c) {
                return c.wnd == wnd && c.code == code && (from == kAny || c.from == from);
            }));
        }

    private:
        struct Command {
            int wnd;
            int code;
            time_t from;
        };
        std::mutex m_mutex;
        std::vector<Command> m_commands;
    };
    std::shared_ptr<Taken> m_taken = std::make_shared<Taken>();
};
