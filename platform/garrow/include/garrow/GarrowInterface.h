// Message tips: short, non-modal notices that vanish after a given time.
//
// Each GetGarrowInterface call returns an interface of its own, with its own
// tip point and its own shown tip; destroying one leaves the others working.
// A new tip of an interface replaces the tip that interface shows. Tips of
// different interfaces that come together are not lost behind each other: a
// tip whose place another shown tip takes stands just below it (above, where
// the screen ends).
//
// Where a tip stands: at its interface's tip point once SetTipPos gave one,
// else over the program's window (SetTipWindow), else at the centre of the
// primary screen; always kScreenMargin pixels inside its screen's work area.
// A text too wide for a tip is broken after a clause, not inside a word.
//
// Thread contract: any thread may call ShowTip and SetTipPos; the tip window
// is made and shown on the GUI thread (calls from other threads are queued
// there). DestroyGarrowInterface may run on any thread; a tip still shown is
// closed on the GUI thread. SetTipWindow on the GUI thread only. Without a
// QApplication tips are only logged.
#pragma once

#include <memory>

class QWidget;

class GarrowInterface {
public:
    // Looks of a tip; other kinds look like kTipInfo.
    enum TipKind { kTipFailure = 2, kTipRecordFailure = 3, kTipInfo = 6 };
    // How far a tip keeps from its screen's edges.
    static constexpr int kScreenMargin = 16;

    static GarrowInterface *GetGarrowInterface();
    static void DestroyGarrowInterface(GarrowInterface *tip);

    // The screen point at which later tips of this interface are centred.
    void SetTipPos(int x, int y);

    // The program's window, for every interface without a tip point: tips
    // are centred `raise` pixels above its centre, taken from where it is on
    // the screen when each tip shows (a host that embeds it, or moves it
    // inside its own window, sends it no move). Null: the primary screen's
    // centre again. Process-wide; the window is not owned.
    static void SetTipWindow(QWidget *window, int raise = 0);

    // Shows the texts (UTF-8, the local 8-bit encoding; null reads as empty)
    // for `milliseconds` and returns at once. text1 and text2 stand above the
    // message when not empty. Every tip is logged at level 3 with its kind,
    // time and text (on one line, its line breaks written "\n"), secrets
    // masked.
    void ShowTip(int kind, const char *text1, const char *text2, const char *message, int milliseconds);

private:
    GarrowInterface();
    ~GarrowInterface();
    GarrowInterface(const GarrowInterface &) = delete;
    GarrowInterface &operator=(const GarrowInterface &) = delete;

    struct Private;
    std::unique_ptr<Private> const d;
};
