// Holds engine threads inside the command observer until the test opens it,
// so a test sees what runs while those commands are under way.
#pragma once

#include "CNetStreamLogic.h"

#include <condition_variable>
#include <memory>
#include <mutex>

// Shared with the observer, so a late engine thread never reaches a finished
// test's state.
struct CommandGate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    void Open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        opened.notify_all();
    }
    void WaitOpen(std::unique_lock<std::mutex> &lock)
    {
        opened.wait(lock, [this] { return open; });
    }
};

// Opens the gate and drops the observer however the test ends.
struct CommandGateGuard {
    std::shared_ptr<CommandGate> gate;
    ~CommandGateGuard()
    {
        gate->Open();
        CNetStreamLogic::SetCommandObserverForTest({});
    }
};
