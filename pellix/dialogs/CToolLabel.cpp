/*
 * Implements the single floating tip window: constructing one deletes any previous label and
 * registers itself in s_pInstance, which the destructor clears. An application-wide filter starts
 * the delayed hide on any Leave event and closes the tip at once when any window is activated or
 * deactivated. The expire timer, sized from the text, and the 300 ms hide timer both end in close
 * and deleteLater.
 */
#include "CToolLabel.h"

#include "pellix/dialogs/CToolTip.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QStyleOption>
#include <QStylePainter>
#include <QTextDocument>

namespace Pellix {

CToolLabel* CToolLabel::s_pInstance = nullptr;

CToolLabel::CToolLabel(const QString& text, QWidget* parent)
    : QLabel(parent, Qt::ToolTip | Qt::BypassGraphicsProxyWidget)
{
    delete s_pInstance;
    s_pInstance = this;
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setPalette(CToolTip::Palette());
    setFont(CToolTip::Font());
    ensurePolished();
    setMargin(1 + style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, this));
    setFrameStyle(QFrame::NoFrame);
    setAlignment(Qt::AlignLeft);
    setIndent(1);
    qApp->installEventFilter(this);
    // The style gives opacity on a 0 to 255 scale; 255 becomes fully opaque 1.0.
    setWindowOpacity(style()->styleHint(QStyle::SH_ToolTipLabel_Opacity, nullptr, this) / 255.0);
    setMouseTracking(true);
    reuseTip(text);
}

CToolLabel::~CToolLabel()
{
    if (s_pInstance == this) {
        s_pInstance = nullptr;
    }
}

void CToolLabel::reuseTip(const QString& text)
{
    // Only text that looks like rich text wraps.
    setWordWrap(Qt::mightBeRichText(text));
    setText(text);
    QFontMetrics fm(font());
    QSize extra(1, 0);
    // One extra pixel of width always, and one of height for fonts with a descent of 2 and an
    // ascent of at least 11.
    if (fm.descent() == 2 && fm.ascent() >= 11) {
        ++extra.rheight();
    }
    resize(sizeHint() + extra);
    restartExpireTimer();
}

void CToolLabel::restartExpireTimer()
{
    m_expireTimer.start(CToolTip::ExpireInterval(text()), this);
    // Restarting also cancels a pending delayed hide.
    m_hideTimer.stop();
}

void CToolLabel::hideTip()
{
    // A hide already pending is not restarted, so repeated Leave events do not postpone it.
    if (!m_hideTimer.isActive()) {
        m_hideTimer.start(300, this);
    }
}

void CToolLabel::hideTipImmediately()
{
    close();
    deleteLater();
}

void CToolLabel::setTipRect(QWidget* w, const QRect& rect)
{
    // Checks the stored rect, not the new one: once a rect is set, a null widget is refused and
    // nothing changes.
    if (!m_rect.isNull() && !w) {
        qWarning("CToolTip::setTipRect: Cannot pass null widget if rect is set");
        return;
    }
    m_pWidget = w;
    m_rect = rect;
}

void CToolLabel::placeTip(const QPoint& pos, QWidget* w)
{
    QScreen* screen = nullptr;
    QScreen* primary = QGuiApplication::primaryScreen();
    // With several virtual screens the screen under pos is used; otherwise the widget's screen,
    // then the primary screen, then the tip's own rectangle at pos.
    if (primary && primary->virtualSiblings().size() > 1) {
        screen = QGuiApplication::screenAt(pos);
    } else if (w) {
        screen = w->screen();
    }
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect s = screen ? screen->geometry() : QRect(pos, size());
    QPoint p = pos + QPoint(2, 16);
    if (p.x() + width() > s.x() + s.width()) {
        // Flips left of the cursor on overflow: screen width 1920, tip width 200 and pos.x 1800
        // give 1802, and 2002 > 1920 moves it to 1598.
        p.rx() -= 4 + width();
    }
    if (p.y() + height() > s.y() + s.height()) {
        p.ry() -= 24 + height();
    }
    if (p.y() < s.y()) {
        p.setY(s.y());
    }
    if (p.x() + width() > s.x() + s.width()) {
        p.setX(s.x() + s.width() - width());
    }
    if (p.x() < s.x()) {
        p.setX(s.x());
    }
    if (p.y() + height() > s.y() + s.height()) {
        p.setY(s.y() + s.height() - height());
    }
    move(p);
}

bool CToolLabel::tipChanged(const QPoint& pos, const QString& text, QObject* o) const
{
    if (text != this->text() || o != m_pWidget.data()) {
        return true;
    }
    // Same text and widget: with no rect the tip never counts as changed; with one it changes once
    // pos leaves the rect.
    if (m_rect.isNull()) {
        return false;
    }
    return !m_rect.contains(pos);
}

bool CToolLabel::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Leave:
        hideTip();
        break;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        hideTipImmediately();
        break;
    default:
        break;
    }
    // Returns false so every event still reaches its target.
    return false;
}

void CToolLabel::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_hideTimer.timerId() || event->timerId() == m_expireTimer.timerId()) {
        m_hideTimer.stop();
        m_expireTimer.stop();
        hideTipImmediately();
    }
}

void CToolLabel::mouseMoveEvent(QMouseEvent* event)
{
    if (m_rect.isNull()) {
        return;
    }
    QPoint pos = event->globalPos();
    if (m_pWidget) {
        // m_rect is in the widget's coordinates; without a widget the global position is compared
        // as is.
        pos = m_pWidget->mapFromGlobal(pos);
    }
    if (!m_rect.contains(pos)) {
        hideTip();
    }
    QLabel::mouseMoveEvent(event);
}

void CToolLabel::paintEvent(QPaintEvent* event)
{
    QStylePainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    painter.setPen(QColor(Qt::red));
    painter.drawPrimitive(QStyle::PE_PanelTipLabel, option);
    painter.end();
    QLabel::paintEvent(event);
}

void CToolLabel::resizeEvent(QResizeEvent* event)
{
    QStyleHintReturnMask frameMask;
    QStyleOption option;
    option.initFrom(this);
    // Styles that supply a tooltip mask shape the window to it.
    if (style()->styleHint(QStyle::SH_ToolTip_Mask, &option, this, &frameMask)) {
        setMask(frameMask.region);
    }
    QLabel::resizeEvent(event);
}

}  // namespace Pellix
