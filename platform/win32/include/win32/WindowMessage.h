// Window messages between programs: finding a window by its title and
// sending it WM_COPYDATA, over a per-user local socket named after the
// title (the receiving side is win32_winmsg). Wire format:
// win32/WindowMessageWire.h.
//
// Sockets live in the suite's private socket folder (mossen's
// SocketDirectory) in the subfolder "winmsg"; the file name is the title's
// UTF-8 bytes percent-encoded. Only the same user is spoken to: the sender
// checks the receiver's uid before it writes a byte (the payload carries an
// access token), the receiver checks each sender's.
//
// Thread contract: any thread; the last error is per thread. FindWindowW and
// IsWindow never wait for the receiver; SendMessageW and SendMessageTimeoutW
// block the caller until the reply or the time-out, whatever the receiver
// does (a stopped one, whose queue is full, included).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace win32 {

using HWND = void *;
using UINT = unsigned int;
using BOOL = int;
using DWORD = unsigned long;
using ULONG_PTR = uintptr_t;
using DWORD_PTR = ULONG_PTR;
using PDWORD_PTR = DWORD_PTR *;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using PVOID = void *;

constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT SMTO_NORMAL = 0x0000;
constexpr UINT SMTO_BLOCK = 0x0001;
constexpr UINT SMTO_ABORTIFHUNG = 0x0002;

// Last-error codes the calls set.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_CANCELLED = 1223;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_TIMEOUT = 1460;

struct COPYDATASTRUCT {
    ULONG_PTR dwData;
    DWORD cbData;
    PVOID lpData;
};
using PCOPYDATASTRUCT = COPYDATASTRUCT *;

struct POINT {
    long x;
    long y;
};

// What the receiving widget's nativeEvent gets, with the event type
// "windows_generic_MSG".
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

DWORD GetLastError();
void SetLastError(DWORD error);

// A handle when a same-user receiver serves the title's socket, else null.
// A receiver that takes no connections (stopped, or hung with its queue
// full) is found as a hung window is: messages to it time out. Never waits.
// The class name is accepted but not compared.
HWND FindWindowW(const wchar_t *className, const wchar_t *windowName);
// Repeats the test of FindWindowW for the handle's title.
BOOL IsWindow(HWND window);
// WM_COPYDATA only (lParam a COPYDATASTRUCT*, cbData at most 4 MiB). Blocks
// until the receiver's reply, bounded by the default time-out (the connect
// included); 0 with the last error set on any failure (ERROR_TIMEOUT when
// the receiver took no connection or gave no reply in time).
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Lets another thread end sends early: a program that quits cannot wait
// out a send's bound. Once cancelled it stays so; every send given it,
// under way or later, ends within a few milliseconds with ERROR_CANCELLED,
// its connection closed, so a receiver that has not read the message yet
// drops it (one already handling it still acts on it).
class SendCancel {
public:
    void Cancel() { m_cancelled = true; }
    bool IsCancelled() const { return m_cancelled; }

private:
    std::atomic<bool> m_cancelled{false};
};

// The same with its own bound: non-zero with the receiver's result in
// *result, else 0 with the last error set (ERROR_TIMEOUT after the bound,
// ERROR_CANCELLED once `cancel`, when given, was cancelled).
LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            PDWORD_PTR result, const SendCancel *cancel = nullptr);

// The bound of SendMessageW (30 s unless set).
void SetSendMessageTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds GetSendMessageTimeout();

// The title's socket file name: UTF-8 bytes with A-Z a-z 0-9 - . _ ~ kept
// and every other byte as %XX (upper-case hex).
std::string EncodeWindowTitle(const std::string &utf8Title);
// The folder the sockets live in, when it is usable (a real folder, not a
// link, ours, mode 0700); else empty with the reason in *error.
std::string WindowMessageDirectory(std::string *error = nullptr);
// The socket file name of a title whose encoded path does not fit a socket
// address: "%Z" and 16 hex digits of the title's digest.
std::string WindowTitleDigestName(const std::string &utf8Title);
// The title's socket path (the encoded title, or its digest name where that
// path does not fit a socket address; a digest path that is still too long,
// below a deep home folder, is reached through its folder), or empty with
// the reason (no usable folder, or a path longer than the system allows).
std::string WindowMessageSocketPath(const std::string &utf8Title, std::string *error = nullptr);
// The uid every peer must have (this process's effective uid).
uid_t WindowMessageOwnUid();

// Tests: another socket folder (empty: the normal one); with checkFolder
// false a folder that others may enter is used too (root-only tests that
// need an unprivileged peer).
void SetWindowMessageDirectoryForTest(const std::string &dir, bool checkFolder = true);

} // namespace win32
