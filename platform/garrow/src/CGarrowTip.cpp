#include "CGarrowTip.h"

#include "TipHistory.h"
#include "TipLines.h"
#include "garrow/GarrowInterface.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace {

constexpr int kPadding = 16;
constexpr int kIconSize = 20;
constexpr int kIconGap = 10;
constexpr int kMaxTextWidth = 360;
constexpr int kMinTextWidth = 80;
constexpr int kRadius = 6;
// The lines are broken before drawing.
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignVCenter;
// Between tips that stand one below the other.
constexpr int kStackGap = 8;

QList<CGarrowTip *> &TipList()
{
    static QList<CGarrowTip *> tips;
    return tips;
}

} // namespace

CGarrowTip::CGarrowTip(int kind, const QString &text, int milliseconds)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_kind(kind), m_text(text), m_milliseconds(milliseconds)
{
    setObjectName(QStringLiteral("GarrowTip"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    QFont f = font();
    f.setPixelSize(14);
    setFont(f);

    m_lines = garrow::TipLines(m_text, fontMetrics(), kMaxTextWidth);
    const QRect textBox = fontMetrics().boundingRect(QRect(0, 0, kMaxTextWidth, 10000), kTextFlags, m_lines.join('\n'));
    const int textWidth = qBound(kMinTextWidth, textBox.width(), kMaxTextWidth);
    const int height = qMax(textBox.height(), kIconSize) + 2 * kPadding;
    setFixedSize(kPadding + kIconSize + kIconGap + textWidth + kPadding, height);

    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &CGarrowTip::Expire);
    TipList().append(this);
}

CGarrowTip::~CGarrowTip()
{
    TipList().removeAll(this);
}

QList<CGarrowTip *> CGarrowTip::LiveTips()
{
    return TipList();
}

void CGarrowTip::ShowCentredAt(const QPoint &centre)
{
    QRect box(QPoint(), size());
    box.moveCenter(centre);
    const QScreen *screen = QGuiApplication::screenAt(centre);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const int m = GarrowInterface::kScreenMargin;
    const QRect area = screen ? screen->availableGeometry().adjusted(m, m, -m, -m) : QRect();
    if (!area.isEmpty()) {
        box.moveLeft(qBound(area.left(), box.left(), qMax(area.left(), area.right() - box.width() + 1)));
        box.moveTop(qBound(area.top(), box.top(), qMax(area.top(), area.bottom() - box.height() + 1)));
    }
    box = FreePlace(box, area);
    move(box.topLeft());
    show();
    TipHistory::Record(m_kind, m_text, m_milliseconds, geometry(), m_lines);
    m_hideTimer.start(qMax(0, m_milliseconds));
}

QRect CGarrowTip::FreePlace(const QRect &wanted, const QRect &area) const
{
    QList<QRect> taken;
    for (const CGarrowTip *other : TipList())
        if (other != this && other->isVisible())
            taken << other->geometry().adjusted(0, -kStackGap, 0, kStackGap);
    // Below the tips in the way, else above them; where neither fits the
    // screen, where it was asked for.
    for (const int step : {1, -1}) {
        QRect box = wanted;
        for (bool moved = true; moved;) {
            moved = false;
            for (const QRect &other : taken) {
                if (!other.intersects(box))
                    continue;
                if (step > 0)
                    box.moveTop(other.bottom() + 1);
                else
                    box.moveBottom(other.top() - 1);
                moved = true;
            }
        }
        if (area.isEmpty() || area.contains(box))
            return box;
    }
    return wanted;
}

void CGarrowTip::Expire()
{
    m_hideTimer.stop();
    close();
}

QColor CGarrowTip::KindColour() const
{
    switch (m_kind) {
    case 2:
        return QColor(0xF5, 0xA6, 0x23); // capture and upload failures
    case 3:
        return QColor(0xE5, 0x48, 0x4D); // recording failures
    default:
        return QColor(0x35, 0x69, 0xF4); // notices
    }
}

QRect CGarrowTip::TextRect() const
{
    const int left = kPadding + kIconSize + kIconGap;
    return QRect(left, kPadding, width() - left - kPadding, height() - 2 * kPadding);
}

void CGarrowTip::PaintIcon(QPainter &painter, const QRect &box) const
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(KindColour());
    painter.drawEllipse(box);
    QPen mark(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(mark);
    const QPointF c = QRectF(box).center();
    if (m_kind == 3) { // a cross
        painter.drawLine(c + QPointF(-4, -4), c + QPointF(4, 4));
        painter.drawLine(c + QPointF(-4, 4), c + QPointF(4, -4));
    } else if (m_kind == 2) { // an exclamation mark
        painter.drawLine(c + QPointF(0, -5), c + QPointF(0, 1.5));
        painter.drawPoint(c + QPointF(0, 5));
    } else { // an "i"
        painter.drawPoint(c + QPointF(0, -5));
        painter.drawLine(c + QPointF(0, -1.5), c + QPointF(0, 5));
    }
}

void CGarrowTip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(body, QColor(30, 30, 30, 235));
    painter.setPen(QPen(KindColour(), 1));
    painter.drawPath(body);

    PaintIcon(painter, QRect(kPadding, (height() - kIconSize) / 2, kIconSize, kIconSize));
    painter.setPen(Qt::white);
    painter.drawText(TextRect(), kTextFlags, m_lines.join('\n'));
}
