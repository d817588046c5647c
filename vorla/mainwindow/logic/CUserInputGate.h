// Runs a step before the application hands a user's action to any of its
// objects: a press, double click or release of a mouse button, a key press
// or release (and the shortcut it may be), a wheel turn, a touch, a
// context-menu request. Buttons, menu items and the time line act on the
// release, and a chain may have started between the press and it.
// Installed on the application, it sees every window, bar, menu and pop-up,
// also those made later, before any of them acts on the input.
//
// The main window finishes a running chain of paced starts here, so that
// whatever the user does meets the windows as the whole chain leaves them.
//
// Thread contract: made, used and destroyed on the GUI thread.
#pragma once

#include <QEvent>
#include <QObject>

#include <functional>

class CUserInputGate : public QObject {
public:
    // Installs itself on the application (when there is one).
    explicit CUserInputGate(std::function<void()> before, QObject *parent = nullptr);
    ~CUserInputGate() override;
    CUserInputGate(const CUserInputGate &) = delete;
    CUserInputGate &operator=(const CUserInputGate &) = delete;

    // Whether an event of the type is a user's action (a move, a hover or
    // a paint is not).
    static bool IsUserAction(QEvent::Type type);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_before;
};
