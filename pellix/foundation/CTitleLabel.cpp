/*
 * A QLabel that paints a stored title string, or the label's pixmap if one is set, instead of
 * QLabel's own text. The title also becomes the tooltip. With horizontal centering it centres on
 * the parent's midpoint when it fits, switching to right or left alignment when that would
 * overflow; otherwise it is indented 10 pixels from the left.
 */
#include "pellix/foundation/CTitleLabel.h"

#include <QPainter>
#include <QStyle>

namespace Pellix {

CTitleLabel::CTitleLabel(QWidget* parent) : QLabel(parent) { setAlignment(Qt::AlignLeft | Qt::AlignVCenter); }

CTitleLabel::~CTitleLabel() = default;

void CTitleLabel::SetTitleText(const QString& text)
{
    m_strTitle = text;
    setToolTip(text);
    update();
}

QString CTitleLabel::GetTitleText() { return m_strTitle; }

void CTitleLabel::paintEvent(QPaintEvent*)
{
    const QPixmap labelPixmap = pixmap(Qt::ReturnByValue);
    const bool hasPixmap = !labelPixmap.isNull();
    int widthToFit = 0;
    if (hasPixmap) {
        widthToFit = labelPixmap.width();
    } else if (m_strTitle.isEmpty()) {
        // With no pixmap and no title, painting stops before even the frame is drawn.
        return;
    } else {
        widthToFit = fontMetrics().horizontalAdvance(m_strTitle);
    }

    QPainter painter(this);
    drawFrame(&painter);
    const int m = margin();
    QRect content = contentsRect().adjusted(m, m, -m, -m);

    // The direction comes from the title text, even when a pixmap is drawn.
    const bool rightToLeft = m_strTitle.isRightToLeft();
    const Qt::LayoutDirection direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    int flags = static_cast<int>(QStyle::visualAlignment(direction, alignment()));
    flags |= rightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;

    if (alignment() & Qt::AlignHCenter) {
        if (widthToFit < content.width()) {
            const QWidget* parent = parentWidget();
            // The parent's centre mapped into this label's coordinates. For a content span of
            // 0..299 and width 100, centre 150 gives a span of 100..200, centre 280 aligns right,
            // and centre 30 aligns left.
            const QPoint c = parent ? mapFrom(parent, parent->rect().center()) : rect().center();
            const int half = widthToFit / 2;
            if (c.x() > content.right() || c.x() + half > content.right()) {
                flags = (flags & ~Qt::AlignHCenter) | Qt::AlignRight;
            } else if (c.x() - half < content.left()) {
                flags = (flags & ~Qt::AlignHCenter) | Qt::AlignLeft;
            } else {
                content.setLeft(content.left() + (c.x() - half));
                content.setRight(c.x() + half);
            }
        }
    } else {
        // Non-centred titles get a 10-pixel left indent.
        content.setLeft(content.left() + 10);
        content.setRight(content.right() + widthToFit + 10);
        flags |= Qt::AlignLeft | Qt::AlignVCenter;
    }

    if (hasPixmap) {
        style()->drawItemPixmap(&painter, content, flags, labelPixmap);
    } else {
        style()->drawItemText(&painter, content, flags, palette(), isEnabled(), m_strTitle, foregroundRole());
    }
}

}  // namespace Pellix
