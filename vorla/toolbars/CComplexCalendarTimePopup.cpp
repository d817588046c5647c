/*
 * Turns the library's calendar-time widget into a frameless pop-up with a rounded mask and a
 * separate shadow window. The constructor styles the children and makes this object their event
 * filter, so Return or Enter in any of them clicks the confirm button. The confirm path hides the
 * pop-up, reads the chosen date-time and emits ConfirmBtnClicked. The mask is rebuilt on every
 * resize, and the shadow window, having no parent, is created and deleted by this object.
 */
#include "CComplexCalendarTimePopup.h"

#include "brantel/CCalendarWidget.h"
#include "brantel/CPrimaryButton.h"
#include "brantel/CShadowWidget.h"
#include "brantel/CTimeEdit.h"
#include "brantel/RoundedRect.h"

#include <QKeyEvent>
#include <QKeySequence>

CComplexCalendarTimePopup::CComplexCalendarTimePopup(QWidget *parent) : Brantel::CCalendarTimeWidget(parent, Qt::Popup)
{
    // Runs first because it stores the confirm button and time editor pointers that the event
    // filter and FocusHourSection use.
    StyleChildren();
    setAttribute(Qt::WA_WindowPropagation);
    SetTimeListViewBtnState(false);
    connect(this, &CCalendarTimeWidget::SignalClickedConfirmBtn, this, &CComplexCalendarTimePopup::OnClickedConfirmBtn);
    connect(this, &CCalendarTimeWidget::SignalPopup, this, &CComplexCalendarTimePopup::IsPopUp);
    setWindowFlags(windowFlags() | Qt::NoDropShadowWindowHint | Qt::FramelessWindowHint);
    // Built from the size at construction; resizeEvent rebuilds it whenever the size changes.
    setMask(Brantel::RoundedRect(rect(), kCornerRadius));

    // The shadow is a companion window that must not take the pop-up's mouse
    // grab, so it is a tool tip window rather than a second pop-up.
    m_pShadowWidget = new Brantel::CShadowWidget(nullptr, Qt::ToolTip);
    m_pShadowWidget->setWidget(this, kCornerRadius);
    m_pShadowWidget->setShadowMode(Brantel::CShadowWidget::ShadowAround);
    m_pShadowWidget->hide();
    setSingleTimePopUp(true);
}

CComplexCalendarTimePopup::~CComplexCalendarTimePopup()
{
    // The shadow window was made without a parent, so Qt would not delete it together with this
    // pop-up.
    delete m_pShadowWidget;
}

void CComplexCalendarTimePopup::StyleChildren()
{
    const QString font16 = QStringLiteral("font-size:16px");
    m_pConfirmBtn = GetConfirmBtn();
    // Return is the key that holds; Enter on the keypad reaches the filter.
    m_pConfirmBtn->setShortcut(Qt::Key_Enter);
    m_pConfirmBtn->setShortcut(QKeySequence::InsertParagraphSeparator);
    m_pConfirmBtn->setShortcut(Qt::Key_Return);
    m_pConfirmBtn->setDefault(true);
    m_pConfirmBtn->setStyleSheet(font16);
    m_pConfirmBtn->installEventFilter(this);

    GetCurrentBtn()->setStyleSheet(font16);
    GetCurrentBtn()->installEventFilter(this);

    m_pTimeEdit = GetTimeEdit();
    m_pTimeEdit->setStyleSheet(QStringLiteral("color:#ffffff;font-size:16px"));
    m_pTimeEdit->installEventFilter(this);
    m_pTimeEdit->setSelectedSection(QDateTimeEdit::Section(int(QDateTimeEdit::TimeSections_Mask)));
    m_pTimeEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_pTimeEdit->setFocus();

    QFont font(QStringLiteral("Aparajita"));
    font.setPointSize(16);
    GetCalendarWidget()->setFont(font);
    GetCalendarWidget()->setStyleSheet(font16);
    GetCalendarWidget()->installEventFilter(this);
}

void CComplexCalendarTimePopup::FocusHourSection()
{
    m_pTimeEdit->setSelectedSection(QDateTimeEdit::HourSection);
    m_pTimeEdit->setFocus();
}

void CComplexCalendarTimePopup::OnClickedConfirmBtn()
{
    // The pop-up is hidden before the date-time is read and emitted, so receivers of
    // ConfirmBtnClicked see it already closed.
    ClocePopWindow();
    hide();
    QDateTime dt;
    GetDateTime(dt);
    emit ConfirmBtnClicked(dt);
    clearFocus();
}

void CComplexCalendarTimePopup::IsPopUp(bool popUp)
{
    m_bPopUp = popUp;
}

bool CComplexCalendarTimePopup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Goes through the confirm button's own click, the same path a mouse click takes;
            // returning true keeps the focused child from also handling the key.
            m_pConfirmBtn->click();
            return true;
        }
    }
    return Brantel::CCalendarTimeWidget::eventFilter(watched, event);
}

void CComplexCalendarTimePopup::mousePressEvent(QMouseEvent *event)
{
    // For a top-level pop-up geometry() is in screen coordinates, so it is compared with the
    // global press position; a press outside closes the pop-up without a report.
    if (!geometry().contains(event->globalPos())) {
        hide();
        return;
    }
    Brantel::CCalendarTimeWidget::mousePressEvent(event);
}

void CComplexCalendarTimePopup::showEvent(QShowEvent *event)
{
    setAttribute(Qt::WA_Mapped);
    Brantel::CCalendarTimeWidget::showEvent(event);
}

void CComplexCalendarTimePopup::resizeEvent(QResizeEvent *event)
{
    Brantel::CCalendarTimeWidget::resizeEvent(event);
    // Without this the rounded corners would stay at the old size and cut or expose parts of the
    // resized window.
    setMask(Brantel::RoundedRect(rect(), kCornerRadius));
}
