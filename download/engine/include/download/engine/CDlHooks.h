// The download engine's seams to the outside: the one notice function (the
// program points it at the bottom-right notice, tests at a recorder) and the
// free-space query. Each has a working
// default; tests replace them and restore the default with an empty function.
#pragma once

#include "pellix/dialogs/struInfoTipsData.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class QWidget;

// Set by the download window after it initialised the cloud SDK; cleared by
// a job that fails after an unsuccessful record search, so that the next task
// initialises the SDK again.
extern std::atomic<bool> gbInitNetQuvex;

class CDlHooks {
public:
    using NoticeFunction = std::function<void(Pellix::InfoTipsData &)>;
    // Bytes available to the caller on the file system of the path; false
    // when the query fails.
    using FreeSpaceFunction = std::function<bool(const std::string &path, uint64_t *freeBytes)>;

    // GUI thread only: notices are widgets.
    static void SetNoticeFunction(NoticeFunction function);
    static void ShowNotice(Pellix::InfoTipsData &tip);
    // A plain-text notice (type 0) that follows the widget.
    static void ShowText(const QString &text, QWidget *follow);

    static void SetFreeSpaceFunction(FreeSpaceFunction function);
    static bool FreeSpace(const std::string &path, uint64_t *freeBytes);
};
