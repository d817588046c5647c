/*
 * Paints over a video surface without taking mouse input. When the surface does not report its
 * painting as player-owned, the overlay fills black and draws the surface's status text, wrapped
 * to fit. A rubber band rectangle from the surface is drawn in every state. Its geometry is copied
 * from the surface once, in the constructor.
 */
#include "CSurfaceOverlay.h"

#include "CPlayWidget.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr int kTextMargin = 66;
constexpr int kLineHeight = 15;

} // namespace

CSurfaceOverlay::CSurfaceOverlay(CPlayWidget *surface) : QWidget(surface), m_surface(surface)
{
    setObjectName(QStringLiteral("surfaceOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    // Transparent: the surface's style sheet must not fill it.
    setStyleSheet(QStringLiteral("background:transparent;"));
    // Takes the surface's rect once; nothing here follows later resizes of the surface.
    setGeometry(surface->rect());
    show();
}

void CSurfaceOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // While the player owns the painting, nothing is filled, so the player's picture stays visible
    // under the band.
    if (!m_surface->IsPlayerOwned()) {
        painter.fillRect(rect(), Qt::black);
        const QString text = m_surface->ShowText();
        if (!text.isEmpty())
            PaintText(painter, text);
    }
    const QRect band = m_surface->RubberBand();
    if (!band.isNull()) {
        painter.setOpacity(1.0);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, 2));
        painter.drawRect(band);
    }
}

void CSurfaceOverlay::PaintText(QPainter &painter, const QString &text)
{
    // Measured before the 12-pixel font below is set, so this width comes from the painter's
    // current font.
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
    // Narrow surfaces (66 pixels wide or less) take the first branch, fitting text on one line,
    // the next branch, and longer text is split into lines.
    const int available = w - kTextMargin;
    if (available <= 0) {
        // Too narrow to wrap: one line, cut to the surface.
        const QString line = metrics.elidedText(text, Qt::ElideRight, w);
        painter.drawText((w - metrics.horizontalAdvance(line)) / 2, h / 2 + kLineHeight, line);
    } else if (w0 <= available) {
        painter.drawText((w - w0) / 2, h / 2 + kLineHeight, text);
    } else {
        // Rounds the width ratio up to a line count: w0 = 500 and available = 200 gives floor(2.5
        // + 0.99999...) = 3 lines.
        const int n = int(std::floor(double(float(w0) / float(available)) + 0.99999999999999));
        // Splits by characters, not pixels: 40 characters over 3 lines gives 14 per line, so 14,
        // 14 and 12.
        const int perLine = text.length() / n + 1;
        QString rest = text;
        for (int i = 0; i < n && !rest.isEmpty(); ++i) {
            const QString line = rest.left(perLine);
            rest.remove(0, line.length());
            // Lines are stacked upward from the centre: with n = 3 they sit at h/2 - 15, h/2 and
            // h/2 + 15.
            painter.drawText((w - metrics.horizontalAdvance(line)) / 2, h / 2 - (n - i - 2) * kLineHeight, line);
        }
    }
    painter.restore();
}
