// Logging layer of the suite: one call that takes a level, a module name and a
// printf format, over log4cxx. Configured from "log4cxx.properties" when the
// program initialises it with such a file, otherwise to a rolling file and the
// console (standard error, written without waiting for a reader: what it
// cannot take now is dropped and counted; the file has every line).
#pragma once

#include <functional>
#include <string>

// Levels as the programs use them: 2 debug, 3 ordinary, 4 warning, 5 failure.
enum TressicLevel { TRESSIC_DEBUG = 2, TRESSIC_INFO = 3, TRESSIC_WARN = 4, TRESSIC_ERROR = 5 };

// Initialises from a log4cxx properties file (UTF-8 path). A missing file
// gives the default set-up. Returns true when the file was used.
bool TressicInit(const char *propertiesPath);
void TressicShutdown();

// Initialises from "log4cxx.properties" in the folder of the program or
// library this code is linked into, never the current folder. A file that is
// a link, not ours (nor root's), or writable by group or others is refused
// with a warning, and the built-in set-up is used. True when the file was used.
bool TressicInitFromOwnFolder();

// Writes one line. Never throws: a line the log cannot take (full disk, a
// failed flush) is dropped and counted, and said once on stderr. The line is
// written on the log's own thread, in the order lines were logged; a failure
// (TRESSIC_ERROR and above) is written before the call returns, and every
// line at TressicShutdown and at program exit.
void TressicLog(int level, const char *module, const char *format, ...) __attribute__((format(printf, 3, 4)));

namespace tressic {

// Masks the values of secret-looking fields (tokens, keys, secrets, passwords,
// verification codes, signatures) in JSON, query/parameter and header texts.
// Every log line that carries JSON or parameters goes through this first.
std::string MaskSecrets(const std::string &text);

// The first `limit` bytes of an outside text, masked, cut on a UTF-8
// boundary, with the whole length after a cut: what a log line shows of a
// text that may be megabytes long.
std::string MaskedExcerpt(const std::string &text, size_t limit);

// Control bytes and invalid UTF-8 as visible escapes (\n, \r, \t, \xNN):
// every log line goes through this, so no outside value can start a line.
std::string EscapeControls(const std::string &text);

// One round of percent-decoding: each %XX becomes its byte; a '%' not
// followed by two hex digits stays as it is.
std::string PercentDecode(const std::string &text);

// Returns once every line logged before the call has reached the appenders.
void FlushLog();

// For a fatal signal's handler (async-signal-safe): lets the writer write the
// lines queued so far, so a crash report's log ends with the crashed
// program's last lines. A writer that a loaded machine keeps from the
// processor is waited for; one that sleeps with no line written for `maxMs`
// is taken as stuck (10 s at most in all). True when they were all written.
bool WriteQueuedLinesOnCrash(int maxMs = 2000);

// Lines dropped because the log could not write them, since the start.
unsigned long long DroppedLogLines();

// Lines the console (standard error) did not show because it was full: it
// is written without waiting, and the log file has every line.
unsigned long long DroppedConsoleLines();

// Tests see every line written (level, module, text) besides the normal
// output; an empty function removes the sink.
void SetLogSinkForTest(std::function<void(int, const std::string &, const std::string &)> sink);

// The folder of the program or library this code is linked into (resolved,
// no trailing slash); empty when unknown.
std::string OwnFolder();

// A path read from /proc/self/exe without the " (deleted)" the kernel adds
// once the file was deleted or replaced while the process runs.
std::string WithoutDeletedMark(const std::string &path);

// True when the properties file at path may configure the log: a regular
// file (not a link), owned by the user or root, not writable by group or
// others. Otherwise false with the reason in *why.
bool IsTrustedPropertiesFile(const std::string &path, std::string *why);

// True when a field name names a secret (case-insensitive substring rule).
bool IsSecretName(const std::string &name);

// "Class::method" from __PRETTY_FUNCTION__, as the log lines name functions.
std::string FunctionName(const char *prettyFunction);

} // namespace tressic

// Convenience form with the "[%s (%d)] : " prefix of the video program's lines.
#define TRESSIC_LOGF(level, module, fmt, ...)                                                                          \
    TressicLog((level), (module), "[%s (%d)] : " fmt, ::tressic::FunctionName(__PRETTY_FUNCTION__).c_str(), __LINE__,  \
               ##__VA_ARGS__)
