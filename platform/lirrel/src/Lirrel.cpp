/*
 * Keeps one process-wide task list behind a mutex that every function holds for its whole body, so
 * calls from any thread run one at a time. Adding a task marks the layer initialised, and
 * Sorvik_UnInit empties the list and clears that mark.
 */
#include "lirrel/Lirrel.h"

#include <mutex>
#include <utility>
#include <vector>

namespace {
struct SoundTask {
    int id;
    std::string file;
};

struct Layer {
    std::mutex lock;
    bool initialised = false;
    // Never reset, not even by Sorvik_UnInit, so ids keep rising and stay above 0 across
    // shutdowns.
    int nextId = 1;
    std::vector<SoundTask> tasks;
};

Layer &Shared()
{
    static Layer l;
    return l;
}
} // namespace

int Sorvik_AddTask(const std::string &soundFile)
{
    Layer &l = Shared();
    std::lock_guard<std::mutex> guard(l.lock);
    l.initialised = true;
    l.tasks.push_back({l.nextId, soundFile});
    return l.nextId++;
}

size_t Sorvik_TaskCount()
{
    std::lock_guard<std::mutex> guard(Shared().lock);
    return Shared().tasks.size();
}

bool Sorvik_IsInitialised()
{
    std::lock_guard<std::mutex> guard(Shared().lock);
    return Shared().initialised;
}

void Sorvik_ClearTask()
{
    std::lock_guard<std::mutex> guard(Shared().lock);
    Shared().tasks.clear();
}

void Sorvik_UnInit()
{
    std::lock_guard<std::mutex> guard(Shared().lock);
    Shared().tasks.clear();
    Shared().initialised = false;
}
