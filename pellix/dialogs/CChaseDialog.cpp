/*
 * Shows a small half-transparent frameless busy indicator with an animation, optional text and an
 * optional close button, with the title bar and bottom bar hidden. The stop slots only record a
 * request. A timer firing every kPollInterval ms hands that request to OnTimeOut, which accepts or
 * rejects, so the dialog closes on the next tick. OnImmediatelyStopChase acts at once. The close
 * button only emits SignalCancel. SetAlwaysAdjustPosition repositions the dialog over its parent
 * whenever the parent moves or resizes.
 */
#include "pellix/dialogs/CChaseDialog.h"

#include "pellix/dialogs/CMovieLabel.h"
#include "pellix/foundation/CIconFontLoader.h"
#include "pellix/foundation/CLabel.h"
#include "pellix/foundation/CPushButton.h"

#include <QEvent>
#include <QGridLayout>
#include <QMovie>
#include <QTimer>

namespace Pellix {

CChaseDialog::CChaseDialog(QWidget* parent, const QString& moviePath, const QString& text, bool showClose)
    : CBaseDialogWithBottom(parent)
{
    // The label is made without a parent; adding it to the grid below places it inside the content
    // frame.
    m_pMovieLabel = new CMovieLabel();
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(150, 120);
    // The opacity applies to the whole window, text and animation included.
    setWindowOpacity(0.5);
    QWidget* content = GetSetUpUiWidget();
    content->setStyleSheet(QStringLiteral("background-color: #000000; border-radius: 2px;"));
    HideTitle();
    auto* grid = new QGridLayout(content);

    m_pCloseBtn = new CPushButton(this);
    m_pCloseBtn->setFixedSize(24, 24);
    m_pCloseBtn->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    CIconFontLoader::Instance().SetIcon(m_pCloseBtn, QChar(0xE6E7), tr("Close"), true);
    m_pCloseBtn->setIconSize(QSize(24, 24));
    // The button sits in no layout, so its spot comes from the fixed width. For example, 150 - (24
    // + 5) = 121 puts it at (121, 5), top right with a 5-pixel margin.
    m_pCloseBtn->move(width() - (m_pCloseBtn->width() + 5), 5);
    connect(m_pCloseBtn, &QAbstractButton::clicked, this, &CChaseDialog::SignalCancel);
    m_pCloseBtn->show();

    HideBottom();
    if (!showClose) {
        m_pCloseBtn->hide();
    }

    auto* movie = new QMovie(moviePath, QByteArray(), this);
    movie->setScaledSize(QSize(54, 54));
    m_pMovieLabel->setMovie(movie);
    movie->start();
    m_pMovieLabel->setAlignment(Qt::AlignCenter);
    m_pMovieLabel->setStyleSheet(QStringLiteral("color: #ffffff;"));
    grid->addWidget(m_pMovieLabel, 0, 0);

    // The waiting text goes under the animation: drawn over it, a text wider
    // than the 54-pixel animation would cross it.
    m_pTextLabel = new CLabel(text, content);
    m_pTextLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_pTextLabel->setStyleSheet(QStringLiteral("color: #ffffff; background: transparent;"));
    // With empty text the label is hidden and only the animation shows.
    m_pTextLabel->setVisible(!text.isEmpty());
    grid->addWidget(m_pTextLabel, 1, 0);

    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, &CChaseDialog::OnTimeOut);
    m_pTimer->start(kPollInterval);
}

CChaseDialog::~CChaseDialog()
{
    // The timer is stopped here even though it is a child that is deleted with the dialog.
    if (m_pTimer) {
        m_pTimer->stop();
    }
}

void CChaseDialog::SetAlwaysAdjustPosition(bool on)
{
    QWidget* parent = parentWidget();
    if (!parent) {
        return;
    }
    if (on) {
        parent->installEventFilter(this);
    } else {
        parent->removeEventFilter(this);
    }
}

// Only records the request; the next timer tick accepts.
void CChaseDialog::OnStopChaseByAccept() { m_iStopRequest = kStopAccept; }

void CChaseDialog::OnStopChaseByReject() { m_iStopRequest = kStopReject; }

void CChaseDialog::OnImmediatelyStopChase()
{
    // Sets the request and handles it right away instead of waiting for the timer.
    m_iStopRequest = kStopAccept;
    OnTimeOut();
}

void CChaseDialog::OnSetProgressValue(int iValue)
{
    // Values outside 0 to 100 are ignored. 42, for example, is shown as "42%".
    if (iValue < 0 || iValue > 100) {
        return;
    }
    // The percentage takes the place of the animation and of the waiting text.
    m_pTextLabel->hide();
    m_pMovieLabel->setText(QStringLiteral("%1%").arg(iValue));
}

void CChaseDialog::OnTimeOut()
{
    // The request is read and cleared in one step, so each request causes at most one accept or
    // reject.
    const int request = m_iStopRequest;
    m_iStopRequest = kNoRequest;
    if (request == kStopAccept) {
        accept();
    } else if (request == kStopReject) {
        reject();
    }
}

bool CChaseDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Only moves and resizes of the parent trigger repositioning, and every event still goes on to
    // the base filter.
    if (watched == parentWidget() && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        setAttribute(Qt::WA_Moved);
        adjustPosition(parentWidget());
        setAttribute(Qt::WA_Moved, false);
    }
    return CBaseDialogWithBottom::eventFilter(watched, event);
}

}  // namespace Pellix
