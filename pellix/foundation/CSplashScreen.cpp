/*
 * A splash screen that paints, over its picture, four rows of dark horizontal lines with a gap
 * around a centred message, then the message itself in grey. Positions and pen widths scale by
 * m_dScale. SetMessageInfo and SetVersionInfo store their values and repaint at once. Mouse
 * presses are swallowed, so clicking does not dismiss the splash the way QSplashScreen does by
 * default.
 */
#include "pellix/foundation/CSplashScreen.h"

#include <QPainter>

#include <cmath>

namespace Pellix {

CSplashScreen::CSplashScreen(const QPixmap& pixmap, Qt::WindowFlags f) : QSplashScreen(pixmap, f), m_pixmap(pixmap) {}

CSplashScreen::CSplashScreen(QWidget* parent, const QPixmap& pixmap, Qt::WindowFlags f)
    : CSplashScreen(parent, pixmap, f, 1.0)
{}

// Zero, negative, NaN or infinite scales fall back to 1.0.
CSplashScreen::CSplashScreen(QWidget* parent, const QPixmap& pixmap, Qt::WindowFlags f, double scale)
    : QSplashScreen(pixmap, f), m_pixmap(pixmap), m_dScale(scale > 0 && std::isfinite(scale) ? scale : 1.0)
{
    if (parent) {
        // Passing the current flags matters because setParent(parent) alone resets the window
        // flags.
        setParent(parent, windowFlags());
    }
}

CSplashScreen::~CSplashScreen() = default;

void CSplashScreen::SetMessageInfo(const QString& message, Qt::Alignment alignment, const QColor& color)
{
    m_strMessage = message;
    m_alignment = alignment;
    m_colorMessage = color;
    // repaint draws synchronously, so the message appears even while startup keeps the event loop
    // busy.
    repaint();
}

void CSplashScreen::SetVersionInfo(const QString& version)
{
    m_strVersion = version;
    repaint();
}

void CSplashScreen::mousePressEvent(QMouseEvent* /*event*/) {}

QFont CSplashScreen::MessageFont()
{
    QFont font;
    font.setPointSize(9);
    font.setFamily(QStringLiteral("Segoe UI"));
    return font;
}

// Each row is two segments, from the left edge to leftEnd and from rightStart to the right edge.
// For a 400-pixel picture, 100-pixel text and scale 2, the narrow gap runs 140..260 and the wide
// one 145..255.
QVector<CSplashScreen::EngravedLine> CSplashScreen::EngravedLines(const QSize& picture, int textWidth, double s)
{
    const int pw = picture.width();
    const int ph = picture.height();
    const int tw = textWidth;
    const double narrowLeft = (pw - tw - 10 * s) / 2;
    const double narrowRight = (pw + tw + 10 * s) / 2;
    // These operands are all int, so the halving truncates before the value becomes double; for a
    // 401-pixel picture the left end is still 145.
    const double wideLeft = (pw - tw - 10) / 2;
    const double wideRight = (pw + tw + 10) / 2;
    const struct {
        QColor color;
        double y, leftEnd, rightStart;
    } rows[] = {
        {QColor(42, 45, 46), ph - 20 * s, wideLeft, wideRight},
        {QColor(34, 37, 38), ph - 16 * s, narrowLeft, wideRight},
        {QColor(28, 30, 32), ph - 12 * s, narrowLeft, narrowRight},
        {QColor(21, 22, 23), ph - 8 * s, narrowLeft, narrowRight},
    };
    QVector<EngravedLine> lines;
    for (const auto& row : rows) {
        lines.append({row.color, QLineF(0, row.y, row.leftEnd, row.y), QLineF(row.rightStart, row.y, pw, row.y)});
    }
    return lines;
}

QRect CSplashScreen::MessageRect(const QSize& picture, int textWidth, int textHeight, double scale)
{
    // The rectangle is centred horizontally and its top sits at a fixed 332 scaled by the factor.
    return QRect((picture.width() - textWidth) / 2, static_cast<int>(332 * scale), textWidth, textHeight);
}

void CSplashScreen::drawContents(QPainter* painter)
{
    // Saving and restoring keeps this font and pen from affecting later painting by the base
    // class.
    painter->save();
    const QFont font = MessageFont();
    painter->setFont(font);
    const QFontMetrics metrics(font);
    const int tw = metrics.horizontalAdvance(m_strMessage);
    for (const EngravedLine& line : EngravedLines(m_pixmap.size(), tw, m_dScale)) {
        painter->setPen(
            QPen(QBrush(line.color, Qt::SolidPattern), 0.5 * m_dScale, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawLine(line.left);
        painter->drawLine(line.right);
    }
    // The message keeps the grey that reads on the dark engraving.
    painter->setPen(QColor(102, 102, 102, 255));
    painter->drawText(MessageRect(m_pixmap.size(), tw, metrics.height(), m_dScale), static_cast<int>(m_alignment),
                      m_strMessage);
    painter->restore();
}

}  // namespace Pellix
