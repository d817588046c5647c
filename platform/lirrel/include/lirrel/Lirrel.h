// Sound layer: a task list of sounds to play. The programs only clear it and
// shut the layer down; both are safe to call repeatedly and in any order
// (a shut-down layer starts again on the next added task).
// Thread contract: any thread.
#pragma once

#include <cstddef>
#include <string>

// Adds a sound (a file path) to the task list; returns its id (> 0).
int Sorvik_AddTask(const std::string &soundFile);
// The number of tasks in the list.
size_t Sorvik_TaskCount();
bool Sorvik_IsInitialised();
// Empties the task list.
void Sorvik_ClearTask();
// Empties the list and shuts the layer down.
void Sorvik_UnInit();
