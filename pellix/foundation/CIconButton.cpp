/*
 * Push button that paints only its pixmap, centred, and can fade it with an animated opacity.
 */
#include "pellix/foundation/CIconButton.h"

#include <QPainter>
#include <QPropertyAnimation>

namespace Pellix {

// NoFocus keeps clicks from taking focus away from neighbouring widgets.
CIconButton::CIconButton(QWidget* parent) : QPushButton(parent) { setFocusPolicy(Qt::NoFocus); }

CIconButton::~CIconButton() = default;

void CIconButton::SetPixmap(const QPixmap& pixmap)
{
    m_pixmap = pixmap;
    update();
}

void CIconButton::SetIconOpacity(float opacity)
{
    m_fIconOpacity = opacity;
    update();
}

void CIconButton::AnimateShow(bool show)
{
    // Animates the property named m_fIconOpacity from its current value to 1 or 0 over 160 ms; the
    // animation deletes itself when it stops.
    auto* animation = new QPropertyAnimation(this, "m_fIconOpacity");
    animation->setDuration(160);
    animation->setEndValue(show ? 1.0f : 0.0f);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The pixmap is drawn at its logical size: 32x32 at ratio 2 fills 16x16.
    QRect target(QPoint(), m_pixmap.size() / m_pixmap.devicePixelRatio());
    target.moveCenter(rect().center());
    // Opacity applies only while animation is turned on.
    if (m_bOpenAnimation) {
        painter.setOpacity(m_fIconOpacity);
    }
    painter.drawPixmap(target, m_pixmap);
}

}  // namespace Pellix
