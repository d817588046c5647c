#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "ipc/RpcTypes.h"
#include "tressic/Tressic.h"

namespace ipc {

namespace {
std::atomic<bool> g_diagnostics{true};
}

void SetRpcDiagnostics(bool enabled)
{
    g_diagnostics = enabled;
}

bool RpcDiagnosticsEnabled()
{
    return g_diagnostics;
}

void RpcDiagnostic(const char *format, ...)
{
    if (!g_diagnostics)
        return;
    // Debug lines of the logging layer, never standard output: a host reads
    // our standard output as its own data.
    char line[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0)
        return;
    std::string text(line, std::min(size_t(n), sizeof line - 1));
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    TressicLog(TRESSIC_DEBUG, "rpc", "%s", text.c_str());
}

} // namespace ipc
