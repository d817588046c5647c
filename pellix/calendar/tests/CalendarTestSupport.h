#pragma once

#include "pellix/dialogs/CInfoDlg.h"
#include "suite/testing/ScopedEnvironment.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QPixmap>
#include <QLocale>
#include <QMouseEvent>
#include <QStringList>
#include <QTextBrowser>
#include <QWheelEvent>

#include <cstdlib>
#include <ctime>
#include <optional>

namespace PellixCalendarTest {

// Pins locale and time zone for one test and restores them afterwards.
class PinnedLocale {
public:
    PinnedLocale() : m_locale(QLocale())
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_tz.emplace("TZ", "UTC");
        tzset();
    }
    ~PinnedLocale()
    {
        QLocale::setDefault(m_locale);
        m_tz.reset();
        tzset();
    }
    PinnedLocale(const PinnedLocale&) = delete;
    PinnedLocale& operator=(const PinnedLocale&) = delete;

private:
    QLocale m_locale;
    std::optional<suite::ScopedEnvironment> m_tz;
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

// Reads the tip the bottom-right notice shows; closes it before and after so
// every case starts without pages, and keeps it from timing out meanwhile.
class TipWatch {
public:
    TipWatch()
    {
        Pellix::CInfoDlg::SetAutoCloseInterval(600000);
        Close();
    }
    ~TipWatch()
    {
        Close();
        Pellix::CInfoDlg::SetAutoCloseInterval(3000);
    }
    TipWatch(const TipWatch&) = delete;
    TipWatch& operator=(const TipWatch&) = delete;

    static void Close()
    {
        if (Pellix::CInfoDlg* notice = Pellix::CInfoDlg::CurrentNotice()) {
            if (auto* close = notice->findChild<QAbstractButton*>(QStringLiteral("m_pCloseBtn"))) {
                close->click();
            }
        }
    }
    // The tip shown, empty when the notice is closed.
    static QString Shown()
    {
        Pellix::CInfoDlg* notice = Pellix::CInfoDlg::CurrentNotice();
        if (!notice || !notice->isVisible()) {
            return QString();
        }
        auto* text = notice->findChild<QTextBrowser*>(QStringLiteral("m_pLabelPath"));
        return text ? text->toPlainText() : QString();
    }
};

}  // namespace PellixCalendarTest
