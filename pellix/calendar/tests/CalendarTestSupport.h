#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QPixmap>
#include <QLocale>
#include <QMouseEvent>
#include <QStringList>
#include <QWheelEvent>

#include <cstdlib>
#include <ctime>

namespace PellixCalendarTest {

// Pins locale and time zone for one test and restores them afterwards.
class PinnedLocale {
public:
    PinnedLocale()
        : m_locale(QLocale()), m_tz(qgetenv("TZ")), m_hadTz(qEnvironmentVariableIsSet("TZ"))
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        qputenv("TZ", "UTC");
        tzset();
    }
    ~PinnedLocale()
    {
        QLocale::setDefault(m_locale);
        if (m_hadTz) {
            qputenv("TZ", m_tz);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }
    PinnedLocale(const PinnedLocale&) = delete;
    PinnedLocale& operator=(const PinnedLocale&) = delete;

private:
    QLocale m_locale;
    QByteArray m_tz;
    bool m_hadTz;
};

inline void SendMouse(QWidget* target, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

inline void SendWheel(QWidget* target, int delta)
{
    const QPoint pos(target->width() / 2, target->height() / 2);
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// Records the names of signals in the order they arrive.
struct SignalLog {
    QStringList names;
    void Add(const char* name) { names << QString::fromLatin1(name); }
};

// Saves a grab of a widget when PELLIX_CALENDAR_SHOTS names a folder (for
// looking at internal grids and pop-ups, which no gallery page shows open).
inline bool Shoot(QWidget* widget, const char* name)
{
    const QPixmap shot = widget->grab();
    const QString dir = qEnvironmentVariable("PELLIX_CALENDAR_SHOTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        shot.save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }
    return !shot.isNull();
}

}  // namespace PellixCalendarTest
