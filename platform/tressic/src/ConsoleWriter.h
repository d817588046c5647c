// Log lines for the console (standard error), written without ever waiting
// for it: a host that reads our standard error late, or never, must not stop
// the log writer, nor the threads that wait for it (a failure waits until it
// is written). The log file is the record: a line the console cannot take
// now is dropped and counted, and the count is said on the console once it
// takes lines again.
//
// A line cut by a console that filled up part way is finished first, before
// any later line, so the console never shows half a line joined to another.
//
// A console whose reader has gone (a closed pipe or socket) is a full one
// that never takes a line again: its lines are dropped and counted, and no
// write raises SIGPIPE, which would end the program, or the host whose
// process the host control runs in; the process's signal dispositions are
// left as its owner set them.
//
// Thread contract: Write from any thread; writes are serialised.
#pragma once

#include "suite/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace tressic {

class ConsoleWriter {
public:
    // Lines go to `fd` (not owned, usually standard error). A pipe, FIFO or
    // terminal is opened anew for writes that do not wait: its own flags
    // are shared with every process writing to it and stay as they are.
    explicit ConsoleWriter(int fd);
    ConsoleWriter(const ConsoleWriter &) = delete;
    ConsoleWriter &operator=(const ConsoleWriter &) = delete;

    // Writes one line (with its line end) now, or drops it.
    void Write(const std::string &line);
    // Lines dropped by every writer since the start.
    static uint64_t DroppedByAll();

private:
    enum class Kind { kPlain, kNonBlocking, kSocket, kPolled };
    // Writes what the console takes now; the number of bytes taken.
    size_t WriteNow(const char *data, size_t size);
    // Writes `text` or what it can of it, keeping the rest for later. False
    // when the console took none of it.
    bool Start(const std::string &text);
    void Drop();

    std::mutex m_mutex;
    int m_fd = -1;
    suite::UniqueFd m_own; // the descriptor opened anew, when one was
    Kind m_kind = Kind::kPlain;
    bool m_gone = false; // the reader has gone for good
    std::string m_rest;  // the part of a line the console has not taken yet
    uint64_t m_dropped = 0;
    uint64_t m_droppedSaid = 0;
};

} // namespace tressic
