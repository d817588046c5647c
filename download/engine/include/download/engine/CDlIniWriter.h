// Values of "Vorla.ini" that the download window sets, written on a thread
// of their own (win32::DeferredProfileWriter): another program of the user
// may hold the file's lock for seconds, and the window, with the video
// program's hand-off waiting for its answer, must not wait for it. A value
// set for later answers the reads until it is written; of several values set
// for one key the last is written. A value the file refuses is logged and
// answers on while the writer lives (the file keeps its value), so a
// refused record of the address asked about does not ask again.
// Thread contract: any thread. The writing thread starts with the first
// value and ends with the object, its one owner.
#pragma once

#include "win32/DeferredProfileWriter.h"

#include <QString>

#include <chrono>

class CDlIniWriter {
public:
    // The longest the end waits for values not yet under way; those left are
    // given up, named in the log.
    static constexpr std::chrono::milliseconds kQuitWriteWait{500};

    CDlIniWriter() = default;
    // Finish(kQuitWriteWait), then waits for the write under way, which ends
    // within the profile functions' own bounds (win32::kProfileBusyWaitMs).
    ~CDlIniWriter();
    CDlIniWriter(const CDlIniWriter &) = delete;
    CDlIniWriter &operator=(const CDlIniWriter &) = delete;

    // [group] key of "Vorla.ini" set to value; returns at once.
    void Write(const QString &group, const QString &key, const QString &value);
    // The value set for later, else the file's (CDLConfigOper::ReadIni).
    QString Read(const QString &group, const QString &key, const QString &defaultValue) const;
    // Waits at most `bound` until every value set is written or refused;
    // false when some were left then: those are given up (a write under way
    // still ends on its own).
    bool Finish(std::chrono::milliseconds bound);

private:
    static win32::DeferredProfileWriter::Key KeyOf(const QString &group, const QString &key);

    win32::DeferredProfileWriter m_writer;
};
