// The process's one log set-up. log4cxx's hierarchy is one per process,
// shared by every copy of this layer (the program's own and the hidden one
// in each shared library that links it) and by a host's own log4cxx code;
// each copy has its own lock and its own writer. A copy marks its part with
// an appender on the root logger that takes no line:
//   "tressic set-up"                  the set-up it made with TressicInit;
//   "tressic set-up of a first line"  the built-in set-up its first line made
//                                     because it found none: a stand-in that
//                                     a copy's TressicInit takes over;
//   "tressic joined copy"             it writes into a set-up someone else made.
// A mark answers the option "WriteQueuedLines" by returning once its copy's
// queued lines are written: a copy that shuts its set-up down, flushes or
// sets up again has the other copies' lines written first.
//
// Thread contract: the calls that change marks run under the copy's set-up
// lock; WriteEveryCopysLines from any thread but a writer.
#pragma once

#include <log4cxx/appender.h>
#include <log4cxx/spi/loggerrepository.h>

#include <vector>

namespace tressic {

// log4cxx's hierarchy. Its own set-up, at its first logger, would read a
// "log4cxx.properties" from the current folder: marked done before any use.
log4cxx::spi::LoggerRepositoryPtr Repository();

enum class SetupState {
    kNone,               // nothing set up
    kOurs,               // made by this copy
    kFirstLineOfAnother, // another copy's stand-in
    kAnother             // made by the program, a host or another copy's TressicInit
};

SetupState CurrentSetup();

// Marks the set-up this copy is making. A first line's set-up is made
// without the other copies' locks: of two copies making theirs at once, the
// one whose mark the root logger took first makes it, and false tells the
// other that it joined instead.
bool MarkOurSetup(bool firstLine, void (*writeQueued)());
void MarkJoined(void (*writeQueued)());
// Removes this copy's mark, whatever it marks.
void Unmark();

// Closes and removes the root logger's appenders, this copy's mark too,
// keeping the marks of the copies that joined.
void RemoveSetupKeepingJoined();
// The joined copies' marks, to attach again after a reset of log4cxx.
std::vector<log4cxx::AppenderPtr> JoinedMarks();
void Reattach(const std::vector<log4cxx::AppenderPtr> &marks);

// Returns once every marked copy, this one too, has written the lines it
// has queued.
void WriteEveryCopysLines();

} // namespace tressic
