#include "ToolbarsTestEnv.h"

#include "CPickMgr.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

void SaveShot(const QImage &image, const QString &name)
{
    const QString dir = QDir::currentPath() + QStringLiteral("/screenshots");
    // mkpath creates every missing level and is harmless when the folder exists.
    QDir().mkpath(dir);
    image.save(dir + QLatin1Char('/') + name);
}

QImage Compose(const std::vector<QWidget *> &windows, const QColor &backdrop)
{
    QRect area;
    // The image spans the union of the windows' global rectangles; each is drawn at its global
    // position minus the union's top-left.
    for (QWidget *window : windows)
        area |= QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    QImage image(area.size(), QImage::Format_ARGB32);
    image.fill(backdrop);
    QPainter painter(&image);
    for (QWidget *window : windows)
        painter.drawImage(window->mapToGlobal(QPoint(0, 0)) - area.topLeft(), window->grab().toImage());
    return image;
}

PickWatch::PickWatch()
{
    // Events that earlier tests left unsent are not this test's.
    CPickMgr::DestroyInstance();
    // A direct connection runs the slot in whatever thread emits, hence the mutex and the wait
    // condition.
    QObject::connect(
        CPickMgr::GetInstance(), &CPickMgr::sendPick, CPickMgr::GetInstance(),
        [this](const QString &text) {
            QMutexLocker lock(&m_mutex);
            m_texts << text;
            m_more.wakeAll();
        },
        Qt::DirectConnection);
    // Started only after the connection, so no event is sent before it is heard.
    CPickMgr::GetInstance()->start();
}

PickWatch::~PickWatch()
{
    CPickMgr::DestroyInstance();
}

QList<int> PickWatch::Ids(int count)
{
    QMutexLocker lock(&m_mutex);
    // The loop ends when enough texts have arrived or when one wait passes 10 s without a wake-up;
    // the ids of every text so far are returned, which may be fewer than asked for.
    while (m_texts.size() < count)
        if (!m_more.wait(&m_mutex, 10000))
            break;
    QList<int> ids;
    for (const QString &text : m_texts) {
        const int at = text.indexOf(QLatin1String("9_4_"));
        // The four characters after the marker are the id: a marker followed by "0123" gives 123;
        // text without the marker gives -1, and non-digits give 0.
        ids << (at < 0 ? -1 : text.mid(at + 4, 4).toInt());
    }
    return ids;
}

void SendMouse(QWidget *widget, int type, const QPoint &pos, Qt::MouseButtons buttons)
{
    // Press and release carry the left button as their cause, a move carries none; buttons is the
    // state after the event.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(QEvent::Type(type), pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void SendWindowMove(QWidget *window, const QPoint &pos)
{
    QMouseEvent event(QEvent::MouseMove, pos, window->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Sent to the QWindow rather than a widget, so Qt's own window dispatch routes it, as it does
    // platform input.
    QApplication::sendEvent(window->windowHandle(), &event);
}

void SendEnter(QWidget *widget, const QPoint &pos)
{
    QEnterEvent event(pos, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &event);
}

void SendWheel(QWidget *widget, const QPoint &pos, int angleDelta)
{
    // angleDelta is in eighths of a degree, so 120 is one notch of a usual wheel.
    QWheelEvent event(pos, widget->mapToGlobal(pos), QPoint(), QPoint(0, angleDelta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

void FireTimer(QTimer *timer)
{
    // A timer that is not running counts as a test failure and fires nothing, so a test cannot
    // trigger a step the code never scheduled.
    if (!timer->isActive()) {
        ADD_FAILURE() << "the timer is not running";
        return;
    }
    timer->stop();
    // Stopped first, as the real timeout of a single-shot timer would leave it, then its signal is
    // emitted by name so the connected slots run.
    QMetaObject::invokeMethod(timer, "timeout");
}

BarWindow::BarWindow(const QRect &geometry) : window(std::make_unique<QWidget>()), area(new QWidget(window.get()))
{
    window->setGeometry(geometry);
    QPalette dark = window->palette();
    // A dark, auto-filled background so composed screenshots show the bars on a known backdrop;
    // the play area covers the whole window.
    dark.setColor(QPalette::Window, QColor(32, 32, 32));
    window->setPalette(dark);
    window->setAutoFillBackground(true);
    area->setGeometry(0, 0, geometry.width(), geometry.height());
}

bool BarWindow::Show()
{
    window->show();
    return QTest::qWaitForWindowExposed(window.get());
}
