#include "CPlayWidget.h"

#include "CPublicConfig.h"
#include "ShowPopupTip.h"
#include "mavro/PictureSurface.h"

#include <QHBoxLayout>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRetryCode = 525410;
constexpr int kDrawIntervalMs = 10;
constexpr int kTipMs = 3000;
constexpr double kTurnScale = 3.1415926 * 4;
constexpr int kTextMargin = 66;
constexpr int kLineHeight = 15;

} // namespace

CPlayWidget::CPlayWidget(QWidget *parent) : QWidget(parent)
{
    qRegisterMetaType<SINGLEMOUSEEVENT>("SINGLEMOUSEEVENT");
    qRegisterMetaType<stPointFrame>("stPointFrame");
    qRegisterMetaType<stLocationPos>("stLocationPos");
    qRegisterMetaType<stFisheyeParam>("stFisheyeParam");

    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    show();

    setStyleSheet(QStringLiteral("background-color:rgb(0, 0, 0);border:0px solid gray;"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAutoFillBackground(false);
    // Qt::WA_PaintOnScreen stays off: with it Qt 5.15 (offscreen and xcb)
    // gives an on-screen QPainter no engine, and the picture, text and band
    // are all Qt painting. Only grab() would still paint.

    // The player hands its pictures to this widget, which paints the newest
    // one itself: every paint covers the whole surface.
    mavro::PictureSurface::PaintsItself(this);
    setAttribute(Qt::WA_OpaquePaintEvent);
    BuildErrorPanel();

    m_drawTimer = new QTimer;
    connect(m_drawTimer, &QTimer::timeout, this, &CPlayWidget::SlotDrawRectTimeout);
}

CPlayWidget::~CPlayWidget()
{
    delete m_drawTimer;
}

void CPlayWidget::BuildErrorPanel()
{
    m_errorPanel = new QWidget(this);
    m_errorPanel->setObjectName(QStringLiteral("playWidget"));
    m_replayButton = new QPushButton(m_errorPanel);
    m_closeButton = new QPushButton(m_errorPanel);
    m_replayButton->setMinimumSize(80, 21);
    m_closeButton->setMinimumSize(80, 21);
    m_replayButton->setObjectName(QStringLiteral("btn_replay"));
    m_closeButton->setObjectName(QStringLiteral("btn_close"));

    auto *layout = new QHBoxLayout;
    layout->setSpacing(10);
    // The two buttons need the panel's whole width for their texts.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_replayButton);
    layout->addWidget(m_closeButton);
    m_errorPanel->setLayout(layout);

    m_replayButton->setText(tr("rePlay"));
    m_closeButton->setText(tr("Close Window"));

    m_errorPanel->setStyleSheet(
        QStringLiteral("QWidget#playWidget{background-color:rgb(0, 0, 0);;border:none}\t"
                       "QPushButton#btn_replay{border:1px solid #a7a7a7;border-radius:2px;color:#a3a3a3}\t"
                       "QPushButton#btn_replay:hover{border:1px solid #ffffff;border-radius:2px;color:#ffffff}\t"
                       "QPushButton#btn_close{border:1px solid #a7a7a7;border-radius:2px;color:#a3a3a3}\t"
                       "QPushButton#btn_close:hover{border:1px solid #ffffff;border-radius:2px;color:#ffffff};"));
    connect(m_replayButton, &QPushButton::clicked, this, [this] { SlotSinglePlayAction(true); });
    connect(m_closeButton, &QPushButton::clicked, this, [this] { SlotSinglePlayAction(false); });
    m_errorPanel->hide();
}

void CPlayWidget::SetWndIndex(int index)
{
    m_wndIndex = index;
}

void CPlayWidget::SetZoomSize(int width, int height)
{
    if (width > 0 && height > 0)
        m_zoom.SetSourceSize(width, height);
    else
        m_zoom.SetSourceSize(this->width(), this->height());
}

void CPlayWidget::SetMouseMode(int mode, bool flag)
{
    Q_UNUSED(flag);
    // Every start and stop sets the mode again: only a change repaints.
    if (mode == m_mouseMode)
        return;
    m_drawTimer->stop();
    m_mouseMode = mode;
    update();
}

int CPlayWidget::GetMouseMode() const
{
    return m_mouseMode;
}

void CPlayWidget::SetShowText(const QString &text, bool playing)
{
    m_text = text;
    m_playerOwned = text.isEmpty() && playing;
    RefreshLook();
}

void CPlayWidget::SetSurfaceUpdates(bool enabled)
{
    m_playerOwned = !enabled;
    if (enabled)
        update();
}

void CPlayWidget::ClearText()
{
    m_text.clear();
    if (m_errorPanel->isVisible())
        m_errorPanel->hide();
    RefreshLook();
}

CPlayWidget::Look CPlayWidget::CurrentLook() const
{
    Look look;
    look.playerOwned = m_playerOwned;
    if (!m_playerOwned)
        look.text = m_text;
    return look;
}

// A play report often takes the text away and sets it again, or sets what
// shows already, and a start's reports come in a burst: the look is checked
// once after the burst, and the surface repaints only when it changed. A
// repaint of the whole surface takes the GUI thread for a while and makes the
// next paint there (often the first picture) wait for the X server.
void CPlayWidget::RefreshLook()
{
    if (m_lookCheckQueued)
        return;
    m_lookCheckQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_lookCheckQueued = false;
            const Look look = CurrentLook();
            if (m_screenLookKnown && look == m_screenLook)
                return;
            m_screenLook = look;
            m_screenLookKnown = true;
            update();
        },
        Qt::QueuedConnection);
}

// A paint shows the current look: over the whole surface (its children cover
// the rest), or over part of it, leaving two looks on the screen.
void CPlayWidget::NoteLookPainted(const QPaintEvent *event)
{
    const Look look = CurrentLook();
    if (m_screenLookKnown && look == m_screenLook)
        return;
    QRegion unpainted = QRegion(rect()) - event->region();
    for (const QObject *child : children()) {
        const auto *widget = qobject_cast<const QWidget *>(child);
        if (widget && widget->isVisible())
            unpainted -= widget->geometry();
    }
    m_screenLook = look;
    m_screenLookKnown = unpainted.isEmpty();
}

void CPlayWidget::ShowErrorPanel(bool show, int errorCode)
{
    if (!show) {
        m_errorPanel->hide();
        m_text.clear();
        RefreshLook();
        return;
    }
    if (errorCode == 0) {
        m_errorPanel->setGeometry((width() - 96) / 2, (height() - 20) / 2 + 36, 96, 39);
        m_replayButton->hide();
        m_errorPanel->show();
        m_errorPanel->raise();
        return;
    }
    m_errorPanel->setGeometry((width() - 200) / 2, (height() - 20) / 2 + 36, 200, 39);
    m_errorCode = errorCode;
    if (ButtonShowsDetails())
        m_replayButton->setText(QStringLiteral("错误详情"));
    else if (errorCode == kRetryCode)
        m_replayButton->setText(QStringLiteral("再试一次"));
    else
        m_replayButton->setText(tr("rePlay"));
    m_replayButton->show();
    m_widePanel = true;
    m_errorPanel->show();
    m_errorPanel->raise();
}

// Only "重新播放" (-1) and "再试一次" play again; every other code's button
// reads "错误详情" and shows the code's text, a cloud's code (below 0) too.
bool CPlayWidget::ButtonShowsDetails() const
{
    return m_errorCode != -1 && m_errorCode != kRetryCode;
}

void CPlayWidget::SlotSinglePlayAction(bool rePlay)
{
    if (rePlay && ButtonShowsDetails()) {
        ShowFailureTip(CPublicConfig::GetInstance()->GetErrorMessage(m_errorCode), kTipMs);
        return;
    }
    m_errorPanel->hide();
    m_text.clear();
    RefreshLook();
    emit SigSinglePlayAction(rePlay, m_wndIndex);
}

QRect CPlayWidget::RubberBand() const
{
    if (!m_moved || !m_leftDown || m_mouseMode != 2)
        return QRect();
    return QRect(m_pressPoint, m_currentPoint).normalized();
}

bool CPlayWidget::IsDrawTimerActive() const
{
    return m_drawTimer->isActive();
}

void CPlayWidget::SlotDrawRectTimeout()
{
    if (m_moved && m_leftDown && m_mouseMode == 2)
        update();
}

void CPlayWidget::paintEvent(QPaintEvent *event)
{
    NoteLookPainted(event);
    QPainter painter(this);
    // The text stands over black; otherwise the newest picture of the port
    // shown here, or black while none shows.
    const bool textShown = !m_playerOwned && !m_text.isEmpty();
    if (textShown || !mavro::PictureSurface::Paint(this, painter)) {
        QStyleOption option;
        option.initFrom(this);
        painter.fillRect(rect(), Qt::black);
        style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
        if (textShown)
            PaintText(painter, m_text);
    }
    const QRect band = RubberBand();
    if (!band.isNull()) {
        painter.setOpacity(1.0);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, 2));
        painter.drawRect(band);
    }
}

void CPlayWidget::PaintText(QPainter &painter, const QString &text)
{
    const int w0 = painter.fontMetrics().horizontalAdvance(text);
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(12);
    painter.save();
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 255));
    painter.setOpacity(0.6);
    const QFontMetrics metrics(font);
    const int w = width();
    const int h = height();
    const int available = w - kTextMargin;
    if (available <= 0) {
        // Too narrow to wrap: one line, cut to the surface.
        const QString line = metrics.elidedText(text, Qt::ElideRight, w);
        painter.drawText((w - metrics.horizontalAdvance(line)) / 2, h / 2 + kLineHeight, line);
    } else if (w0 <= available) {
        painter.drawText((w - w0) / 2, h / 2 + kLineHeight, text);
    } else {
        const int n = int(std::floor(double(float(w0) / float(available)) + 0.99999999999999));
        const int perLine = text.length() / n + 1;
        QString rest = text;
        for (int i = 0; i < n && !rest.isEmpty(); ++i) {
            const QString line = rest.left(perLine);
            rest.remove(0, line.length());
            painter.drawText((w - metrics.horizontalAdvance(line)) / 2, h / 2 - (n - i - 2) * kLineHeight, line);
        }
    }
    painter.restore();
}

void CPlayWidget::resizeEvent(QResizeEvent *event)
{
    m_zoom.SetViewSize(width(), height());
    // The constructor shows the surface before its children exist.
    if (m_errorPanel) {
        const int pw = m_widePanel ? 200 : 96;
        m_errorPanel->setGeometry((width() - pw) / 2, (height() - 24) / 2 + 30, pw, 35);
    }
    QWidget::resizeEvent(event);
}

void CPlayWidget::showEvent(QShowEvent *event)
{
    setAttribute(Qt::WA_Mapped);
    QWidget::showEvent(event);
}

bool CPlayWidget::event(QEvent *event)
{
    if (event->type() != mavro::PictureSurface::FirstPictureEvent())
        return QWidget::event(event);
    // A play's picture is here: it shows at once, over whatever the start
    // said meanwhile, without waiting for the start's report to take the
    // text away (the text stays for the next text or report).
    m_playerOwned = true;
    emit SigFirstPicture();
    return true;
}

void CPlayWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        emit SigMouseEvent(MOUSE_RIGHT_PRESS);
    if (event->button() == Qt::LeftButton) {
        m_zoom.OnPress(event);
        emit SigMouseEvent(MOUSE_LEFT_PRESS);
        m_pressPoint = event->pos();
        if (m_mouseMode != 0)
            m_leftDown = true;
    }
    repaint();
    QWidget::mousePressEvent(event);
    // Told above: the window around it must not tell it again (a second
    // right-click menu would replace the first).
    if (event->button() == Qt::RightButton)
        event->accept();
}

void CPlayWidget::mouseMoveEvent(QMouseEvent *event)
{
    emit SigMouseEvent(MOUSE_MOVE);
    if (!hasFocus())
        setFocus();
    if (!m_leftDown)
        return;
    if (m_mouseMode == 1) {
        stLocationPos region;
        if (m_zoom.OnDrag(event->pos(), width(), height(), region))
            emit SigPlayRegion(region);
    }
    m_moved = true;
    m_currentPoint = event->pos();
    if (m_mouseMode == 2)
        m_drawTimer->start(kDrawIntervalMs);
    QWidget::mouseMoveEvent(event);
}

void CPlayWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // The band ends with every left release, sent or not.
        m_drawTimer->stop();
        if (m_mouseMode != 0) {
            m_leftDown = false;
            m_moved = false;
            if (m_mouseMode == 1)
                m_zoom.OnRelease(event);
            else if (m_mouseMode == 2)
                SendRectangle(event->pos());
            update();
        }
    }

    stFisheyeParam turn;
    if (width() > 0 && height() > 0) {
        const float dy = float(event->pos().y() - m_pressPoint.y()) / float(height());
        const float dx = float(event->pos().x() - m_pressPoint.x()) / float(width());
        // By position: vertical turn, horizontal turn, zoom step.
        turn.fPan = float(-double(dy) * kTurnScale);
        turn.fTilt = float(-double(dx) * kTurnScale);
    }
    emit SigFisheyeParam(turn);
    m_pressPoint = event->pos();
    QWidget::mouseReleaseEvent(event);
}

QPoint CPlayWidget::ClampToSurface(const QPoint &point) const
{
    return QPoint(std::clamp(point.x(), 0, width()), std::clamp(point.y(), 0, height()));
}

void CPlayWidget::SendRectangle(const QPoint &release)
{
    const QPoint from = ClampToSurface(m_pressPoint);
    const QPoint to = ClampToSurface(release);
    if (from.x() == to.x() || from.y() == to.y() || width() <= 0 || height() <= 0)
        return;
    stPointFrame frame;
    frame.iStartX = from.x() * 255 / width();
    frame.iStartY = std::abs(from.y() - height()) * 255 / height();
    frame.iEndX = to.x() * 255 / width();
    frame.iEndY = std::abs(to.y() - height()) * 255 / height();
    emit SigMousePoint(frame);
}

void CPlayWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit SigMouseEvent(MOUSE_DOUBLE_CLICK);
}

void CPlayWidget::wheelEvent(QWheelEvent *event)
{
    if (m_mouseMode == 1) {
        stLocationPos region;
        const int result = m_zoom.OnWheel(event, width(), height(), region);
        if (result == DigitalZoom::kAtMax) {
            emit SigMouseEvent(ZOOM_AT_MAX);
            return;
        }
        if (result == DigitalZoom::kAtMin) {
            emit SigPlayRegion(region);
            emit SigMouseEvent(ZOOM_AT_MIN);
            return;
        }
        if (result == DigitalZoom::kNoRegion)
            return;
        emit SigPlayRegion(region);
        event->accept();
        QWidget::wheelEvent(event);
        return;
    }
    stFisheyeParam step;
    step.fZoom = float(event->angleDelta().y() * 0.3 / 120);
    emit SigFisheyeParam(step);
    event->accept();
    QWidget::wheelEvent(event);
}
