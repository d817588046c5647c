/*
 * Holds the shared helpers for date editors and their drop-down calendars, plus four pop-up window
 * classes. OpenComplexPopup creates a CComplexCalendarTimePopup once per editor, fills it with the
 * editor's range and value each time, and places it with ShowPopupUnder; its date signal writes
 * straight back into the editor. CCalendarTimePopup wraps a CCalendarWidget and uses
 * m_bDateChanged and m_oldDate to decide, when it hides, whether to hand back the old date. The
 * other popups hide themselves on confirm or on a press outside their geometry.
 */
#include "CCalendarPopups.h"

#include "pellix/calendar/CCalendarWidget.h"
#include "pellix/calendar/CTimeEdit.h"
#include "pellix/dialogs/CInfoDlg.h"
#include "pellix/foundation/CFancyLineEdit.h"
#include "pellix/foundation/CPushButton.h"
#include "pellix/foundation/Utility.h"

#include <QDateTimeEdit>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

namespace Pellix {

namespace {
constexpr int kTopCornerRadius = 2;
}  // namespace

void GuardArrowPress(QWidget* popup, QMouseEvent* event)
{
    // Only a pop-up parented to a QDateTimeEdit is guarded. Any other parent is left alone.
    auto* edit = qobject_cast<QDateTimeEdit*>(popup->parentWidget());
    if (!edit) {
        return;
    }
    QStyleOptionComboBox option;
    option.initFrom(edit);
    // The arrow rectangle comes from the style's combo-box metrics, first in the editor's own
    // coordinates.
    QRect arrow = edit->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, edit);
    // The arrow is moved to global coordinates so it can be compared with the event's global
    // position.
    arrow.moveTo(edit->mapToGlobal(arrow.topLeft()));
    if (arrow.contains(event->globalPos()) || popup->rect().contains(event->pos())) {
        // With WA_NoMouseReplay, Qt does not replay the closing press to the widget underneath, so
        // the arrow press does not open the pop-up again.
        popup->setAttribute(Qt::WA_NoMouseReplay);
    }
}

void ShowPopupUnder(QWidget* editor, QWidget* popup)
{
    // The editor's rectangle in global coordinates is the anchor for placing the pop-up.
    const QRect anchor(editor->mapToGlobal(editor->rect().topLeft()), editor->size());
    popup->move(GetBorderAvailableGeometry(anchor, popup).topLeft());
    popup->show();
}

void ShowCalendarTip(QWidget* owner, const QString& text)
{
    struInfoTipsData tip;
    tip.strInfo = text;
    tip.iType = 0;
    tip.pFollowWidget = GetParentWindow(owner);
    tip.bMark = false;
    tip.bFollowFlag = false;
    CInfoDlg::ShowInformationAtScreenRightBottom_V3(tip);
}

void InitRangeField(CFancyLineEdit* field, const QPixmap& button)
{
    field->setReadOnly(true);
    field->SetButtonPixmap(CFancyLineEdit::Right, button);
    field->SetButtonVisible(CFancyLineEdit::Right, true);
    field->SetAutoHideButton(CFancyLineEdit::Right, false);
}

QPixmap RangeDateButtonIcon()
{
    return QIcon(QStringLiteral(":/GuiPublic/ComboBox/ComboBox_DateButton_nor.svg"))
        .pixmap(QSize(24, 24), QIcon::Normal, QIcon::Off);
}

QString RangeText(const QDateTime& begin, const QDateTime& end, const QString& format)
{
    return begin.toString(format) + QLatin1Char('-') + end.toString(format);
}

void InitDropDownEdit(QDateTimeEdit* edit, const QString& format, bool startToday)
{
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(format);
    if (startToday) {
        edit->setDate(QDate::currentDate());
    }
    // %1 is used twice, so the arrow is 24 × 24 px; %2 gives the drop-down a 10 px right margin.
    edit->setStyleSheet(QStringLiteral("QDateTimeEdit::down-arrow{width: %1px; height: %1px}"
                                       "                    "
                                       "QDateTimeEdit::drop-down{margin-right: %2px}")
                            .arg(24)
                            .arg(10));
}

CComplexCalendarTimePopup* OpenComplexPopup(QDateTimeEdit* edit, QLineEdit* line, CComplexCalendarTimePopup* popup,
                                            bool timeRow)
{
    // The cursor is reset only when the editor really uses a calendar pop-up and a line edit was
    // passed.
    if (edit->calendarPopup() && line) {
        line->setCursorPosition(0);
    }
    if (!popup) {
        // The pop-up is parented to the editor and built only on the first call. The caller must
        // keep the returned pointer and pass it back in later calls.
        popup = new CComplexCalendarTimePopup(edit);
        // Every date the pop-up emits goes straight into the editor's value.
        QObject::connect(popup, &CCalendarTimeWidget::SignalDateChanged, edit, &QDateTimeEdit::setDateTime);
        // The time row is hidden only when the pop-up is created. A later call with a different
        // timeRow does not change an existing pop-up.
        if (!timeRow) {
            popup->GetTimeEdit()->hide();
            popup->GetCurrentBtn()->hide();
        }
    }
    // The range and value are refreshed on every opening, so the pop-up always starts from the
    // editor's current state.
    popup->SetDateRange(edit->minimumDate(), edit->maximumDate());
    popup->SetDateTime(edit->dateTime());
    ShowPopupUnder(edit, popup);
    return popup;
}

CCalendarTimePopup::CCalendarTimePopup(QWidget* parent, CCalendarWidget* calendar) : QWidget(parent, Qt::Popup)
{
    // Font and palette changes on the parent also reach this separate pop-up window.
    setAttribute(Qt::WA_WindowPropagation);
    if (!calendar) {
        calendar = new CCalendarWidget(this);
        SetCalendarWidget(calendar);
        // Only a self-built calendar gets the rounded mask, with a 2 px radius measured from its
        // size at construction. A calendar passed in is shown unmasked.
        setMask(RoundedTopRect(calendar->rect(), kTopCornerRadius));
    } else {
        SetCalendarWidget(calendar);
    }
}

CCalendarTimePopup::~CCalendarTimePopup() = default;

void CCalendarTimePopup::SetCalendarWidget(CCalendarWidget* calendar)
{
    if (!calendar) {
        return;
    }
    auto* box = qobject_cast<QVBoxLayout*>(layout());
    if (!box) {
        box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
    }
    // Replacing one calendar with another deletes the old one. Passing the same calendar again
    // keeps it.
    if (m_pCalendar && m_pCalendar != calendar) {
        delete m_pCalendar;
    }
    m_pCalendar = calendar;
    box->addWidget(calendar);
    resize(calendar->width(), calendar->height());
    // UniqueConnection stops a second call with the same calendar from connecting the slots twice.
    connect(calendar, &CCalendarWidget::SignalClicked, this, &CCalendarTimePopup::dateSelected, Qt::UniqueConnection);
    connect(calendar, &CCalendarWidget::SignalSelectionChanged, this, &CCalendarTimePopup::dateSelectionChanged,
            Qt::UniqueConnection);
    calendar->setFocus();
}

// m_pCalendar is set in every constructor path, so these forwarders always have a calendar.
QDate CCalendarTimePopup::SelectedDate() const { return m_pCalendar->GetSelectedDate(); }

void CCalendarTimePopup::SetDate(const QDate& date)
{
    // Remembered so that hideEvent can hand it back when the pop-up closes without a choice.
    m_oldDate = date;
    m_pCalendar->SetSelectedDate(date);
}

void CCalendarTimePopup::SetDateRange(const QDate& min, const QDate& max)
{
    m_pCalendar->SetMinimumDate(min);
    m_pCalendar->SetMaximumDate(max);
}

void CCalendarTimePopup::SetFirstDayOfWeek(Qt::DayOfWeek day) { m_pCalendar->SetFirstDayOfWeek(day); }

void CCalendarTimePopup::dateSelected(const QDate& date)
{
    // Set before close() so the resulting hideEvent does not emit hidingCalendar.
    m_bDateChanged = true;
    emit activated(date);
    close();
}

void CCalendarTimePopup::dateSelectionChanged()
{
    m_bDateChanged = true;
    emit newDateSelected(m_pCalendar->GetSelectedDate());
}

bool CCalendarTimePopup::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Escape clears any earlier selection change, so the coming hide reports m_oldDate.
        m_bDateChanged = false;
    }
    return QWidget::event(event);
}

void CCalendarTimePopup::mousePressEvent(QMouseEvent* event)
{
    GuardArrowPress(this, event);
    QWidget::mousePressEvent(event);
}

void CCalendarTimePopup::mouseReleaseEvent(QMouseEvent* /*event*/) { emit resetButton(); }

void CCalendarTimePopup::hideEvent(QHideEvent* /*event*/)
{
    emit resetButton();
    // The old date is reported only when nothing was chosen or Escape was pressed. For example, a
    // selection change followed by Escape still emits hidingCalendar(m_oldDate).
    if (!m_bDateChanged) {
        emit hidingCalendar(m_oldDate);
    }
}

CComplexCalendarTimePopup::CComplexCalendarTimePopup(QWidget* parent) : CCalendarTimeWidget(parent, Qt::Popup)
{
    setAttribute(Qt::WA_WindowPropagation);
    // The base widget connects its own confirm slot in its constructor, before this connection. Qt
    // calls slots in connection order, so SignalDateChanged is emitted before hide().
    connect(this, &CCalendarTimeWidget::SignalClickedConfirmBtn, this, &CComplexCalendarTimePopup::OnClickedConfirmBtn);
}

CComplexCalendarTimePopup::~CComplexCalendarTimePopup() = default;

void CComplexCalendarTimePopup::OnClickedConfirmBtn() { hide(); }

void CComplexCalendarTimePopup::mousePressEvent(QMouseEvent* event)
{
    GuardArrowPress(this, event);
    CCalendarTimeWidget::mousePressEvent(event);
}

CCalendarDatePopup::CCalendarDatePopup(bool /*unused*/, QWidget* parent) : CCalendarDateWidget(parent, Qt::Popup)
{
    setAttribute(Qt::WA_WindowPropagation);
    connect(this, &CCalendarDateWidget::SignalClickedConfirmBtn, this, &CCalendarDatePopup::OnClickedConfirmBtn);
}

CCalendarDatePopup::~CCalendarDatePopup() = default;

void CCalendarDatePopup::OnClickedConfirmBtn() { hide(); }

void CCalendarDatePopup::mousePressEvent(QMouseEvent* event)
{
    // Because this is a Qt::Popup window, it also receives presses outside itself. geometry() is
    // in global coordinates for a top-level window, so it is compared with globalPos().
    if (event && !geometry().contains(event->globalPos())) {
        setAttribute(Qt::WA_NoMouseReplay);
        hide();
    }
    CCalendarDateWidget::mousePressEvent(event);
}

}  // namespace Pellix

namespace Pellix {

CBeginEndCalendarTimePopup::CBeginEndCalendarTimePopup(bool withTime, QWidget* parent)
    : CBeginEndCalendarWidget(parent, withTime, Qt::Popup)
{
    setAttribute(Qt::WA_WindowPropagation);
    connect(this, &CBeginEndCalendarWidget::SignalClickedConfirmBtn, this,
            &CBeginEndCalendarTimePopup::OnClickedConfirmBtn);
}

CBeginEndCalendarTimePopup::~CBeginEndCalendarTimePopup() = default;

void CBeginEndCalendarTimePopup::OnClickedConfirmBtn() { hide(); }

void CBeginEndCalendarTimePopup::mousePressEvent(QMouseEvent* event)
{
    // Same outside-press rule as CCalendarDatePopup: no replay, hide, then let the base widget
    // handle the press.
    if (event && !geometry().contains(event->globalPos())) {
        setAttribute(Qt::WA_NoMouseReplay);
        hide();
    }
    CBeginEndCalendarWidget::mousePressEvent(event);
}

}  // namespace Pellix
