// The recording ranges that did not reach the download program, told in
// one tip in the failure look. Ranges reported while the tip is still up
// join it and the tip shows again with all of them, counted: ten ranges
// given up at once are ten in the tip, not one tip hiding nine. What the
// tip says holds whatever happens later: a range that was sent but never
// confirmed is said to be unconfirmed, not lost. Widget-free: the tip is
// shown through a function. GUI thread; times from the monotonic clock.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class CNotHandedOverTip {
public:
    enum class Why {
        NoProgram,   // the download program's window was not there
        NoAnswer,    // the program is there but took no task: never sent
        Unconfirmed, // sent, the program did not confirm it
        Replaced,    // a newer range took its place before it could go
        Ended,       // the hand-off ended (the program quits) before it could go
    };
    // One range whose program was missing, alone: the tip as it always was.
    static constexpr int kSingleTipMs = 2000;
    // Anything more: time to read a few lines.
    static constexpr int kTipMs = 5000;

    using Show = std::function<void(const QString &text, int milliseconds)>;
    explicit CNotHandedOverTip(Show show);

    // Tells one more range: the tip shows again.
    void Add(Why why);
    // What the tip says for the ranges gathered now.
    QString Text() const;
    int Milliseconds() const;
    // Ranges in the tip shown last (0 once its time is over).
    int Count() const;

private:
    int CountOf(Why why) const { return m_counts[static_cast<size_t>(why)]; }

    Show m_show;
    std::array<int, 5> m_counts{};
    uint64_t m_upUntil = 0;
};
