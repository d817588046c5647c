#include "CProgressFrame.h"

#include <QLinearGradient>
#include <QPainter>

namespace Pellix {

CProgressFrame::CProgressFrame(QWidget* parent) : QFrame(parent)
{
    setFixedWidth(224);
    setFixedHeight(20);
}

CProgressFrame::~CProgressFrame() = default;

void CProgressFrame::SetValue(int value)
{
    m_iValue = value;
    update();
}

void CProgressFrame::SetGradientParams(const QVector<GradientParam>& params)
{
    m_mapGradient.clear();
    for (const GradientParam& param : params) {
        m_mapGradient.insert(param.dPosition, param.color);
    }
    update();
}

void CProgressFrame::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, width(), height());
    for (auto it = m_mapGradient.cbegin(); it != m_mapGradient.cend(); ++it) {
        gradient.setColorAt(it.key(), it.value());
    }
    painter.setPen(Qt::transparent);
    painter.setBrush(gradient);
    painter.drawRect(rect());
    // Covered once, from the value to the end (all of it at 0): a translucent
    // background colour does not thicken with the value.
    const int value = qBound(0, m_iValue, 100);
    if (value < 100) {
        painter.fillRect(QRect(width() * value / 100, 0, width() * (100 - value) / 100 + 1, height()),
                         m_colorBackGround);
    }
}

}  // namespace Pellix
