// Texts of the page exchange as they go into log lines and tips. The page's
// texts carry secrets (tokens, keys, signed addresses) and may be megabytes
// long (pictures in base64), and a REST message is outside input.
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

// A REST error message as the tip shows it: the text as it stands, each "%d"
// replaced by the code. No other '%' sequence means anything.
QString ResultErrorText(const QString &message, int code);

} // namespace page
