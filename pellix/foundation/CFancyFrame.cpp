/*
 * Draws a level meter: a vertical gradient built from SetGradientParams, masked by 2-pixel stripes
 * so that it shows only below the percentage given to SetValue. The value, gradient and
 * picture-height setters repaint at once. The colour setters take effect on the next repaint.
 */
#include "pellix/foundation/CFancyFrame.h"

#include <QLinearGradient>
#include <QPainter>

namespace Pellix {

CFancyFrame::CFancyFrame(QWidget* parent) : CFrame(parent) {}

CFancyFrame::~CFancyFrame() = default;

void CFancyFrame::SetValue(int value)
{
    m_iValue = value;
    update();
}

void CFancyFrame::SetGradientParams(QVector<GradientParam>& params)
{
    // Positions are map keys, so a repeated position keeps its last colour and the stops reach the
    // gradient in ascending order.
    m_mapGradient.clear();
    for (const GradientParam& param : params) {
        m_mapGradient.insert(param.dPosition, param.color);
    }
    update();
}

void CFancyFrame::SetBackGroundColor(const QColor& color) { m_colorBackGround = color; }

void CFancyFrame::SetDrawBrushColor(const QColor& color) { m_colorDrawBrush = color; }

void CFancyFrame::SetFixedWidth(int width) { setFixedWidth(width); }

void CFancyFrame::SetFixedHeight(int height) { setFixedHeight(height); }

void CFancyFrame::SetRowCount(int count) { m_iRowCount = count; }

void CFancyFrame::SetItemPicHeight(int height)
{
    m_iItemPicHeight = height;
    update();
}

void CFancyFrame::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // The gradient runs from the top edge (0) to the bottom edge (height).
    QLinearGradient gradient(0, 0, 0, height());
    for (auto it = m_mapGradient.cbegin(); it != m_mapGradient.cend(); ++it) {
        gradient.setColorAt(it.key(), it.value());
    }
    painter.setPen(Qt::transparent);
    painter.setBrush(gradient);
    painter.drawRect(rect());

    // Rows of 2 pixels counted from the bottom: odd rows are gaps, even rows
    // at or above the level are unlit.
    const int rows = height() / 2;
    // Integer maths. With height 100 and value 40 the level is 40: even rows with r * 2 >= 40 (r
    // from 20 up) are covered, which is the top 60 pixels. The gradient stays visible in alternate
    // stripes of the bottom 40 pixels.
    const int level = height() * m_iValue / 100;
    for (int r = 0; r < rows; ++r) {
        const QRect row(0, (rows - r - 1) * 2, width(), 2);
        if (r % 2 == 1) {
            painter.fillRect(row, m_colorBackGround);
        } else if (r * 2 >= level) {
            painter.fillRect(row, m_colorDrawBrush);
        }
    }
}

}  // namespace Pellix
