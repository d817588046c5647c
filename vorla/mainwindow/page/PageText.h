// Texts of the page exchange as they go into log lines: they carry secrets
// (tokens, keys, signed addresses) and may be megabytes long (pictures in
// base64).
#pragma once

#include <QString>

#include <cstddef>
#include <string>

namespace page {

// Characters of a page text that a log line keeps.
constexpr size_t kLogTextLimit = 512;

// The text with its secrets masked, cut to `limit` characters; a cut text
// ends with its total length, "...(N bytes)".
std::string LogText(const std::string &text, size_t limit = kLogTextLimit);
std::string LogText(const QString &text, size_t limit = kLogTextLimit);

// One log line for a page command whose target comes with a later part of
// the window: the command is dropped, and nothing reports it as served.
void LogNotYetServed(const char *what);

} // namespace page
