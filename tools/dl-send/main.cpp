// dl-send [--title TITLE] [--timeout MS] (--task FILE | --raise | --close)
//
// Finds the window by its title (default "下载中心") and sends it WM_COPYDATA:
// --task sends code 19801 with the file's bytes (the task JSON), --raise the
// empty 19801, --close code 19802. Prints "result <n>"; the exit code is 0
// when the receiver answered, 2 when no window has the title, 3 when the send
// failed (also a window that takes no message or gives no answer within the
// time-out: the run never lasts much longer) and 1 for bad arguments.
#include "win32/CodePage.h"
#include "win32/WindowMessage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {
constexpr win32::ULONG_PTR kCodeTask = 19801;
constexpr win32::ULONG_PTR kCodeClose = 19802;
const char kDefaultTitle[] = "下载中心";

int Usage()
{
    std::fprintf(stderr, "usage: dl-send [--title TITLE] [--timeout MS] (--task FILE | --raise | --close)\n");
    return 1;
}

bool ReadFile(const std::string &path, std::string *out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    std::string title = kDefaultTitle;
    std::string taskFile;
    unsigned timeoutMs = 30000;
    int mode = 0; // 1 task, 2 raise, 3 close
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--title" && i + 1 < argc)
            title = argv[++i];
        else if (arg == "--timeout" && i + 1 < argc)
            timeoutMs = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--task" && i + 1 < argc)
            mode = 1, taskFile = argv[++i];
        else if (arg == "--raise")
            mode = 2;
        else if (arg == "--close")
            mode = 3;
        else
            return Usage();
    }
    if (mode == 0)
        return Usage();
    std::string payload;
    if (mode == 1 && !ReadFile(taskFile, &payload)) {
        std::fprintf(stderr, "dl-send: cannot read %s\n", taskFile.c_str());
        return 1;
    }
    const std::wstring wideTitle = win32::ToWide(win32::CP_UTF8, title);
    win32::HWND window = win32::FindWindowW(nullptr, wideTitle.c_str());
    if (!window || !win32::IsWindow(window)) {
        std::fprintf(stderr, "dl-send: no window titled \"%s\" (error %lu)\n", title.c_str(), win32::GetLastError());
        return 2;
    }
    win32::COPYDATASTRUCT data{mode == 3 ? kCodeClose : kCodeTask, static_cast<win32::DWORD>(payload.size()),
                               payload.empty() ? nullptr : &payload[0]};
    win32::DWORD_PTR result = 0;
    if (!win32::SendMessageTimeoutW(window, win32::WM_COPYDATA, 0, reinterpret_cast<win32::LPARAM>(&data),
                                    win32::SMTO_NORMAL, timeoutMs, &result)) {
        std::fprintf(stderr, "dl-send: send failed (error %lu)\n", win32::GetLastError());
        return 3;
    }
    std::printf("result %lld\n", static_cast<long long>(static_cast<win32::LRESULT>(result)));
    return 0;
}
