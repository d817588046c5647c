/*
 * Fades a chosen widget out while the pointer is outside it and brings it back to full opacity
 * when the pointer enters or the widget closes. A QTimeLine drives the fade: each value step sets
 * the opacity to one minus the eased value. When the timeline finishes, it hides the widget and
 * also emits SignalShadeActionFinished. SetAutoShadeWidget installs the event filter that starts
 * and stops the timeline. InitShadeWidgetShow places the widget using the point and reference
 * stored by SetShadeWidgetPos, so that call has to come first.
 */
#include "pellix/dialogs/CAutoShader.h"

#include <QEasingCurve>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimeLine>
#include <QWidget>

namespace Pellix {

CAutoShader::CAutoShader(QObject* parent) : QObject(parent)
{
    // The timeline is a child of the shader, so it is deleted with it, and it starts with whatever
    // m_iDuration holds before any SetShadeDuration call.
    m_pTimeLine = new QTimeLine(m_iDuration, this);
    m_pTimeLine->setEasingCurve(QEasingCurve::InCurve);  // the ease-in curve shape
    connect(m_pTimeLine, &QTimeLine::valueChanged, this, &CAutoShader::OnValueChanged);
    connect(m_pTimeLine, &QTimeLine::finished, this, &CAutoShader::SignalShadeActionFinished);
}

CAutoShader::~CAutoShader() = default;

void CAutoShader::SetAutoShadeWidget(QWidget* widget)
{
    if (!widget) {
        return;
    }
    // When the widget is swapped, the old one is no longer filtered and a later finish no longer
    // hides it.
    if (m_pShadeWidget) {
        m_pShadeWidget->removeEventFilter(this);
        disconnect(m_pTimeLine, &QTimeLine::finished, m_pShadeWidget, &QWidget::hide);
    }
    m_pShadeWidget = widget;
    connect(m_pTimeLine, &QTimeLine::finished, widget, &QWidget::hide);
    widget->installEventFilter(this);
}

void CAutoShader::SetShadeDuration(int ms)
{
    // A zero or negative duration falls back to 4000 ms. For example, SetShadeDuration(-5) gives a
    // four-second fade.
    m_iDuration = ms <= 0 ? 4000 : ms;
    m_pTimeLine->setDuration(m_iDuration);
}

void CAutoShader::SetShadeWidgetPos(const QPoint& pos, QWidget* reference)
{
    m_pos = pos;
    m_pReferenceWidget = reference;
}

void CAutoShader::StartAutoShade()
{
    // A second Leave during a fade returns here, so the fade is not restarted from the top.
    if (m_pTimeLine->state() == QTimeLine::Running) {
        return;
    }
    if (m_pShadeWidget) {
        m_pShadeWidget->setWindowOpacity(1.0);
    }
    // Rewinding to zero makes a fade that was stopped midway start again from full opacity instead
    // of resuming where it stopped.
    m_pTimeLine->stop();
    m_pTimeLine->setCurrentTime(0);
    m_pTimeLine->start();
}

void CAutoShader::StopAutoShade()
{
    // If no fade is running, there is nothing to undo. A widget that a finished fade already hid
    // stays hidden.
    if (m_pTimeLine->state() == QTimeLine::NotRunning) {
        return;
    }
    if (m_pShadeWidget) {
        m_pShadeWidget->setWindowOpacity(1.0);
    }
    m_pTimeLine->stop();
}

bool CAutoShader::IsShading() const { return m_pTimeLine->state() == QTimeLine::Running; }

void CAutoShader::OnValueChanged(qreal val)
{
    if (m_pShadeWidget) {
        // The value runs from 0 to 1 along the curve. A value of 0.25 gives an opacity of 0.75,
        // and 1 gives a fully transparent widget just before finished hides it.
        m_pShadeWidget->setWindowOpacity(1.0 - val);
    }
}

bool CAutoShader::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_pShadeWidget) {
        return false;
    }
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Close:
        StopAutoShade();
        break;
    case QEvent::Leave:
        StartAutoShade();
        break;
    default:
        break;
    }
    // Events are always passed on; the filter only watches and never consumes them.
    return QObject::eventFilter(watched, event);
}

void CAutoShader::InitShadeWidgetShow()
{
    QWidget* shade = m_pShadeWidget;
    if (!shade) {
        return;
    }
    QWidget* reference = m_pReferenceWidget;
    // A reference that is the shaded widget itself would centre the widget on its own frame, so in
    // that case the primary screen is used instead.
    const bool useReference = reference && reference != shade;
    QRect area;
    if (useReference) {
        area = reference->frameGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    QPoint global;
    // A null point, (0,0), means "centre in the area", so an explicit position of exactly (0,0) is
    // also centred rather than placed at the corner.
    if (m_pos.isNull()) {
        QRect frame = shade->frameGeometry();
        frame.moveCenter(area.center());
        global = frame.topLeft();
    } else {
        // With a reference, the stored point is relative to it and is mapped to global
        // coordinates. Without one, the point is taken as already global.
        global = useReference ? reference->mapToGlobal(m_pos) : m_pos;
    }
    // A child widget moves in its parent's coordinates, so the global point is converted back
    // before move.
    if (!shade->isWindow() && shade->parentWidget()) {
        global = shade->parentWidget()->mapFromGlobal(global);
    }
    shade->move(global);
}

}  // namespace Pellix
