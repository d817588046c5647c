// GUI side of the player: shows the pictures of ports in the Qt widgets that
// own their native windows. Pictures arrive from the ports' threads and wait
// in their window's queue; a repeating display tick on the GUI thread shows
// the next picture of every window that has one (a hidden or covered window
// is not repainted), so the ports never wake the GUI per picture and each
// picture is shown in turn. The tick stops when the pictures stop. A
// window's first picture is painted as soon as the GUI thread takes it. The
// widget's paint draws it followed by the port's draw hook with the painter:
// from an event filter for a plain widget, from its own paintEvent for one
// that paints itself (PictureSurface). Without a QApplication nothing is
// shown.
#pragma once

#include "mavro/Mavro.h"

#include <QEvent>
#include <QImage>
#include <QTimer>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace mavro {

class Presenter : public QObject {
    Q_OBJECT
public:
    using Hook = std::function<void(QPainter *, const QSize &)>;

    // Null when the process has no QApplication.
    static Presenter *Instance();

    void Attach(DAVO_HWND window, int owner, Hook hook);
    void Detach(DAVO_HWND window, int owner);
    // Size of the window's widget, or an empty size while unknown.
    QSize TargetSize(DAVO_HWND window);
    void Offer(DAVO_HWND window, int owner, const QImage &image);
    void Refresh(DAVO_HWND window);
    // Paints the newest picture of the port shown in widget (black until the
    // first) and the port's draw hook; false while no port shows in it.
    bool PaintInto(QWidget *widget, QPainter &painter);
    // Property of a widget that calls PaintInto from its own paintEvent.
    static constexpr char kPaintsItself[] = "_davo_paints_itself";
    // Pictures painted into the window so far (for tests and statistics).
    quint64 PaintCount(DAVO_HWND window);
    // Size of the newest picture handed for the window (empty: none yet).
    QSize PictureSize(DAVO_HWND window);
    // Time between two display ticks: a 60 Hz screen shows no more.
    static constexpr int kTickMs = 16;
    // Pictures a window keeps waiting for the tick; a GUI that falls further
    // behind drops the oldest, so it shows the newest.
    static constexpr int kQueuedPictures = 3;
    // Ticks without a new picture before the tick stops.
    static constexpr int kIdleTicks = 30;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Target {
        int owner = -1;
        Hook hook;
        QImage image;               // shown
        std::deque<QImage> waiting; // for the next ticks, oldest first
        QSize size;
        QPointer<QWidget> widget;
        bool paintsItself = false; // the widget's kPaintsItself, followed as it changes
        bool queued = false;       // listed in m_queued
        quint64 *paints = nullptr; // the window's count in m_paints, whose entries stay
    };
    // Finds the window's widget and repaints it: at once when now (a play's
    // first picture, announced first to a widget that paints itself), else
    // at the next paint of the GUI loop.
    void Resolve(DAVO_HWND window, bool now = false);
    // Repaints a window's widget, at once or at the next paint of the GUI
    // loop; neither paints a hidden window or one covered whole.
    static void Repaint(QWidget *widget, bool now);
    // The picture and draw hook to paint into widget, the paint counted;
    // false while no port shows in it, or when it paints itself and this is
    // not its own paint.
    bool TakeForPaint(const QWidget *widget, bool ownPaint, QImage *image, Hook *hook);
    static void Draw(QWidget *widget, QPainter &painter, const QImage &image, const Hook &hook);
    // Posted with a window's first picture (see Offer).
    static QEvent::Type FirstPictureEvent();
    // Shows the next waiting picture of each window that has one; stops the
    // tick after kIdleTicks without any.
    void Tick();
    void StartTickLocked();
    // Drops the widgets recorded as showing target (m_mutex held).
    void ForgetWidgetsOf(const Target *target);
    Target *TargetOf(const QObject *widget);

    std::recursive_mutex m_mutex;
    std::map<DAVO_HWND, Target> m_targets;
    std::map<DAVO_HWND, quint64> m_paints;
    // Windows with waiting pictures, so a tick visits only those; each with
    // its target (a detach takes its window off the list before the target
    // goes), so a tick does not look every one up again.
    struct Queued {
        DAVO_HWND window;
        Target *target;
    };
    std::vector<Queued> m_queued;
    // The target each resolved widget shows, looked up per paint (a detach
    // drops its entries before the target goes).
    std::unordered_map<const QObject *, Target *> m_targetOf;
    // Windows whose first picture waits for the GUI thread.
    std::vector<DAVO_HWND> m_firstPictures;
    // Running or asked to start (guarded by m_mutex); lives on the GUI thread.
    bool m_ticking = false;
    int m_idleTicks = 0;
    QTimer *m_ticker = nullptr;
};

} // namespace mavro
