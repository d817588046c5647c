/*
 * Keeps the process-wide converter table, timing and test hooks behind one mutex. For timing and
 * hooks, the setters copy the given value, or reset to the defaults on null, and the getters
 * return copies. For the backend only the pointer is kept, so the caller's table must stay alive
 * until it is replaced or cleared. With no table set, CurrentBackend answers the real Quennel and
 * Hestra functions built once by Real.
 */
#include "FerrowBackend.h"

#include <mutex>

namespace ferrow {
namespace {

std::mutex g_mutex;
// Null means CurrentBackend answers FerrowBackend::Real().
const FerrowBackend *g_backend = nullptr;
FerrowTiming g_timing;
FerrowTestHooks g_hooks;

} // namespace

const FerrowBackend &FerrowBackend::Real()
{
    // Aggregate initialization is by position, so this list must follow the field order of
    // FerrowBackend; two swapped entries of the same signature would still compile.
    static const FerrowBackend real = {::QN_CreateHandle,       ::QN_SetSourceSessionInfo,
                                       ::QN_SetTargetMediaInfo, ::QN_RegisterTargetDataCallback,
                                       ::QN_SetExtendInfo,      ::QN_SetPostProcInfo,
                                       ::QN_SetDecryptKey,      ::QN_Start,
                                       ::QN_InputSourceData,    ::QN_Stop,
                                       ::QN_DestroyHandle,      ::HESTRA_Create,
                                       ::HESTRA_SetEncryptKey,  ::HESTRA_EnableCapacity,
                                       ::HESTRA_Start,          ::HESTRA_RegisterDetailDataCallBack,
                                       ::HESTRA_InputData,      ::HESTRA_Stop,
                                       ::HESTRA_Release};
    return real;
}

void SetBackendForTest(const FerrowBackend *backend)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Only the address is stored, so the table must outlive every use; the test fixture clears it
    // in TearDown before its member table goes away.
    g_backend = backend;
}

void SetTimingForTest(const FerrowTiming *timing)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_timing = timing ? *timing : FerrowTiming();
}

void SetTestHooks(const FerrowTestHooks *hooks)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_hooks = hooks ? *hooks : FerrowTestHooks();
}

FerrowTestHooks CurrentTestHooks()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_hooks;
}

const FerrowBackend &CurrentBackend()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_backend ? *g_backend : FerrowBackend::Real();
}

FerrowTiming CurrentTiming()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_timing;
}

} // namespace ferrow
