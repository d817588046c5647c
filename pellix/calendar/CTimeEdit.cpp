/*
 * Time editor fixed to hh:mm:ss that reports mouse releases on its text field through
 * SignalClicked and writes a number from a grid into the current section. OnChangeTime writes the
 * value, then emits SignalPopup(false) whether or not a section took it.
 */
#include "pellix/calendar/CTimeEdit.h"

#include "CTimeEditPopups.h"

#include <QEvent>
#include <QLineEdit>

namespace Pellix {

CTimeEdit::CTimeEdit(QWidget* parent) : QTimeEdit(parent) { Init(); }

CTimeEdit::CTimeEdit(const QTime& time, QWidget* parent) : QTimeEdit(time, parent) { Init(); }

CTimeEdit::~CTimeEdit() = default;

void CTimeEdit::Init()
{
    // This format makes hours, minutes and seconds the only sections, which OnChangeTime relies
    // on.
    setDisplayFormat(QStringLiteral("hh:mm:ss"));
    lineEdit()->installEventFilter(this);
}

QTime TimeWithSection(const QTime& time, QDateTimeEdit::Section section, int value)
{
    switch (section) {
    case QDateTimeEdit::HourSection:
        return QTime(value, time.minute(), time.second(), time.msec());
    case QDateTimeEdit::MinuteSection:
        return QTime(time.hour(), value, time.second(), time.msec());
    case QDateTimeEdit::SecondSection:
        return QTime(time.hour(), time.minute(), value, time.msec());
    default:
        return time;
    }
}

void CTimeEdit::OnChangeTime(int iTime)
{
    const Section section = sectionAt(currentSectionIndex());
    if (section == HourSection || section == MinuteSection || section == SecondSection) {
        // Example: 13:05:09 with the hour section current and iTime 7 becomes 07:05:09.
        setTime(TimeWithSection(time(), section, iTime));
    }
    emit SignalPopup(false);
}

bool CTimeEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease) {
        emit SignalClicked();
    }
    // Returning false lets the line edit still handle the release itself.
    return false;
}

}  // namespace Pellix
