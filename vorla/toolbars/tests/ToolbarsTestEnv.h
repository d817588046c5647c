// Shared pieces of the tool-bar tests: screenshots, the usage events that
// reach the page, and events sent straight to a widget.
#pragma once

#include <QImage>
#include <QList>
#include <QMutex>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <memory>
#include <vector>

class QTimer;
class QWidget;

// Saves a screenshot as screenshots/<name> under the test's working folder.
void SaveShot(const QImage &image, const QString &name);
// Windows painted onto one image at their global positions, on `backdrop`.
QImage Compose(const std::vector<QWidget *> &windows, const QColor &backdrop);

// Runs an active single-shot timer's slot now, as if its time had come.
void FireTimer(QTimer *timer);

// A dark window standing where the main window would, with a play area at
// its origin as the tool bars' parent.
struct BarWindow {
    explicit BarWindow(const QRect &geometry);
    // Shows the window and waits until it is exposed.
    bool Show();
    std::unique_ptr<QWidget> window;
    QWidget *area;
};

// Collects the usage events of the process-wide collector while it lives.
class PickWatch {
public:
    PickWatch();
    ~PickWatch();
    // Waits for `count` events (at most 10 s) and returns the ids seen.
    QList<int> Ids(int count);

private:
    QMutex m_mutex;
    QWaitCondition m_more;
    QStringList m_texts;
};

// Mouse events delivered through the application, so its event filters see
// them, without running the event loop.
void SendMouse(QWidget *widget, int type, const QPoint &pos, Qt::MouseButtons buttons = Qt::NoButton);
// A pointer move over a top-level window, as the platform delivers it.
void SendWindowMove(QWidget *window, const QPoint &pos);
void SendEnter(QWidget *widget, const QPoint &pos);
void SendWheel(QWidget *widget, const QPoint &pos, int angleDelta);
