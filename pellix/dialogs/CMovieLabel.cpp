/*
 * Draws a text overlay over whatever the label already shows, inside the contents rectangle shrunk
 * by the margin, in the overlay text's own reading direction.
 */
#include "pellix/dialogs/CMovieLabel.h"

#include <QPainter>
#include <QStyle>

namespace Pellix {

CMovieLabel::CMovieLabel(QWidget* parent) : QLabel(parent) {}

CMovieLabel::~CMovieLabel() = default;

void CMovieLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    QStyle* labelStyle = style();
    if (!labelStyle || m_strOverlayText.isEmpty()) {
        return;
    }
    QPainter painter(this);
    const int m = margin();
    const QRect area = contentsRect().adjusted(m, m, -m, -m);
    const bool rtl = m_strOverlayText.isRightToLeft();
    // visualAlignment mirrors left and right alignment when the overlay text reads right to left.
    int flags = QStyle::visualAlignment(rtl ? Qt::RightToLeft : Qt::LeftToRight, alignment());
    flags |= rtl ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    labelStyle->drawItemText(&painter, area, flags, palette(), isEnabled(), m_strOverlayText, foregroundRole());
}

}  // namespace Pellix
