// The GUI-thread side of one tip interface: its tip point and its shown tip.
// Lives on the GUI thread; queued calls made for it are dropped once it is
// deleted, so an interface destroyed from another thread cannot be used late.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <mutex>

class CGarrowTip;

class CGarrowHost : public QObject {
    Q_OBJECT
public:
    CGarrowHost();
    ~CGarrowHost() override;

    // Any thread.
    void SetTipPos(const QPoint &point);

    // GUI thread: replaces the shown tip with a new one.
    void Show(int kind, const QString &text, int milliseconds);

    // GUI thread: the window that tips without a tip point stand over.
    static void SetTipWindow(QWidget *window, int raise);

private:
    QPoint TipCentre() const;

    mutable std::mutex m_mutex;
    bool m_hasTipPos = false; // guarded by m_mutex
    QPoint m_tipPos;          // guarded by m_mutex
    QPointer<CGarrowTip> m_shown;
};
