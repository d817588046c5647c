/*
 * Holds two replaceable callbacks behind one mutex, one showing notices to the user and one
 * answering free-disk-space queries. Each use copies the callback under the lock and calls the
 * copy after releasing it, so a callback may itself replace a hook without deadlocking. With no
 * callback set, notices only go to the log and free space comes from win32::GetDiskFreeSpaceEx.
 */
#include "download/engine/CDlHooks.h"

#include "DlLog.h"
#include "win32/Process.h"

#include <mutex>

std::atomic<bool> gbInitNetQuvex{false};

namespace {

std::mutex g_hooksMutex;
CDlHooks::NoticeFunction g_notice;
CDlHooks::FreeSpaceFunction g_freeSpace;

// Returns by value while the lock is held, so the caller gets a whole copy even if a setter runs
// at the same time.
template <typename F> F Copy(const F &function)
{
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    return function;
}

} // namespace

void CDlHooks::SetNoticeFunction(NoticeFunction function)
{
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    g_notice = std::move(function);
}

void CDlHooks::ShowNotice(Pellix::InfoTipsData &tip)
{
    const NoticeFunction notice = Copy(g_notice);
    if (notice)
        notice(tip);
    else
        DL_LOG(TRESSIC_INFO, "notice (no notice function): %s\n", tip.strInfo.toUtf8().constData());
}

void CDlHooks::ShowText(const QString &text, QWidget *follow)
{
    Pellix::InfoTipsData tip;
    tip.strInfo = text;
    tip.iType = 0;
    tip.pFollowWidget = follow;
    ShowNotice(tip);
}

void CDlHooks::SetFreeSpaceFunction(FreeSpaceFunction function)
{
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    g_freeSpace = std::move(function);
}

bool CDlHooks::FreeSpace(const std::string &path, uint64_t *freeBytes)
{
    const FreeSpaceFunction query = Copy(g_freeSpace);
    if (query)
        return query(path, freeBytes);
    // Without a hook the query asks only for the bytes free to the caller; the other two outputs
    // are not requested.
    return win32::GetDiskFreeSpaceEx(path, freeBytes, nullptr, nullptr);
}
