/*
 * A row that shows a 15 by 10 px colour swatch followed by a text label, laid out horizontally
 * without margins. The swatch gets its colour from the style sheet built by SwatchStyleSheet.
 */
#include "pellix/media/charts/CInfomationFrame.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>

namespace Pellix {

CInfomationFrame::CInfomationFrame(const QString& text, const unsigned int& color, QWidget* parent)
    : QFrame(parent), m_pLayout(new QHBoxLayout(this))
{
    auto* swatch = new QLabel(this);
    swatch->setFixedSize(15, 10);
    swatch->setStyleSheet(SwatchStyleSheet(color));
    auto* label = new QLabel(text, this);
    m_pLayout->addWidget(swatch);
    m_pLayout->addWidget(label);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
}

CInfomationFrame::~CInfomationFrame() = default;

QString CInfomationFrame::SwatchStyleSheet(unsigned int color)
{
    // Only red, green and blue are used; for example 0xFF0000 gives "background-color: rgb(255, 0,
    // 0);".
    const QColor c(color);
    return QString::asprintf("background-color: rgb(%d, %d, %d);", c.red(), c.green(), c.blue());
}

}  // namespace Pellix
