// The page repeats a start command while it re-renders; the filter lets a
// text through once, drops it when it comes again right after, and lets it
// through the third time (the user asked again). GUI thread.
#pragma once

#include <string>

class CRepeatFilter {
public:
    // True when the text should start; remembers it. False for a repeat,
    // which also forgets the text.
    bool Accept(const std::string &text);
    // Forgets the last text, so the next one starts whatever it is.
    void Clear() { m_last.clear(); }
    const std::string &Last() const { return m_last; }

private:
    std::string m_last;
};
