/*
 * Prints printf-style diagnostics to stdout, flushed after each message, unless SetRpcDiagnostics
 * has turned them off; they start on.
 */
#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "ipc/RpcTypes.h"

namespace ipc {

namespace {
std::atomic<bool> g_diagnostics{true};
}

void SetRpcDiagnostics(bool enabled) { g_diagnostics = enabled; }

bool RpcDiagnosticsEnabled() { return g_diagnostics; }

void RpcDiagnostic(const char *format, ...)
{
    if (!g_diagnostics)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fflush(stdout);
}

} // namespace ipc
