// The page repeats a start command while it re-renders; the filter lets a
// text through once, drops it when it comes again right after, and lets it
// through the third time (the user asked again). It keeps the last text in
// the owner's string, which other code may also clear. GUI thread.
#pragma once

#include <string>

class CRepeatFilter {
public:
    explicit CRepeatFilter(std::string &last) : m_last(last) {}

    // True when the text should start; remembers it. False for a repeat,
    // which also forgets the text.
    bool Accept(const std::string &text);

private:
    std::string &m_last;
};
