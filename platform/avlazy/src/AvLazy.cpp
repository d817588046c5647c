/*
 * Loads FFmpeg's shared libraries on demand when built with the stubs. Load opens each library
 * once under a mutex and keeps the outcome in a State that is never destroyed. avlazy_resolve,
 * called by a stub on its first use, loads the libraries if needed, looks up the function by name
 * in the library its index selects, stores it in the stub table and returns it. If any of that
 * fails, it prints why and aborts. Without the stubs, Load only marks the libraries as loaded.
 */
#include "avlazy/AvLazy.h"

#include <atomic>
#include <mutex>

#ifdef AVLAZY_STUBS
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

#define AVLAZY_HIDDEN __attribute__((visibility("hidden")))
// Made with the stubs (AvLazyStubs.cmake).
extern "C" {
extern AVLAZY_HIDDEN const unsigned avlazy_count;
extern AVLAZY_HIDDEN const unsigned avlazy_library_count;
extern AVLAZY_HIDDEN const char *const avlazy_sonames[];
extern AVLAZY_HIDDEN const char *const avlazy_names[];
extern AVLAZY_HIDDEN const unsigned char avlazy_library[];
extern AVLAZY_HIDDEN void *avlazy_table[];
AVLAZY_HIDDEN void *avlazy_resolve(unsigned long index);
}
#endif

namespace avlazy {
namespace {

struct State {
    std::mutex mutex;
    bool tried = false;
    // Atomic so that Loaded can read it without taking the mutex.
    std::atomic<bool> loaded{false};
    std::string error;
    std::vector<std::string> names;
    std::vector<void *> handles;
};

State &TheState()
{
    static State *state = new State; // outlives every static destructor that may still call FFmpeg
    return *state;
}

} // namespace

std::string Load()
{
    State &s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Later calls return the first outcome, even a failure, and names set after the first call are
    // ignored.
    if (s.tried)
        return s.error;
    s.tried = true;
#ifdef AVLAZY_STUBS
    // Names given by UseLibrariesForTest replace the default list only when they were set before
    // this first attempt.
    if (s.names.empty())
        for (unsigned i = 0; i < avlazy_library_count; ++i)
            s.names.emplace_back(avlazy_sonames[i]);
    for (const std::string &name : s.names) {
        // RTLD_NOW resolves every symbol at open, so a broken library fails here. RTLD_LOCAL keeps
        // its symbols out of the global scope, so lookups must go through these handles.
        void *handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char *why = dlerror();
            s.error = "FFmpeg library " + name + " could not be loaded: " + (why ? why : "unknown error");
            // Stops at the first failure; handles already opened stay open and loaded stays false.
            return s.error;
        }
        s.handles.push_back(handle);
    }
#endif
    s.loaded = true;
    return s.error;
}

bool Loaded()
{
    return TheState().loaded;
}

bool Lazy()
{
#ifdef AVLAZY_STUBS
    return true;
#else
    return false;
#endif
}

void UseLibrariesForTest(std::vector<std::string> names)
{
    State &s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.tried)
        s.names = std::move(names);
}

} // namespace avlazy

#ifdef AVLAZY_STUBS
// The first call of a stub: its table entry becomes the real function.
void *avlazy_resolve(unsigned long index)
{
    const char *name = index < avlazy_count ? avlazy_names[index] : "?";
    std::string error = avlazy::Load();
    void *function = nullptr;
    if (error.empty()) {
        avlazy::State &s = avlazy::TheState();
        const unsigned library = avlazy_library[index];
        // A library index beyond the opened handles leaves the function null, which ends in the
        // abort below.
        if (library < s.handles.size())
            function = dlsym(s.handles[library], name);
        if (!function) {
            const char *why = dlerror();
            error = why ? why : "not in the loaded libraries";
        }
    }
    if (!function) {
        // No return value would be right for every signature: stop here, saying why.
        std::fprintf(stderr, "FFmpeg function %s is unavailable: %s\n", name, error.c_str());
        std::abort();
    }
    // A release store publishes the pointer for threads that read the table entry, and later calls
    // of the stub go straight to the real function.
    __atomic_store_n(&avlazy_table[index], function, __ATOMIC_RELEASE);
    return function;
}
#endif
