/*
 * Search line edit that draws a 24-pixel clear icon at its right end while it holds text. Pressing
 * and releasing on that icon empties the line and emits textEdited with an empty string. Press and
 * release both shift the event position down by the line's height before testing the icon
 * rectangle, and the pressed flag selects the hover picture.
 */
#include "CComboBoxLine.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace Pellix {

CComboBoxLine::CComboBoxLine(QWidget* parent) : QLineEdit(parent)
{
    setFixedHeight(30);
    setTextMargins(5, 0, 27, 0);
    setPlaceholderText(tr("Search"));
}

// The icon sits 27 pixels from the right edge, inside the 27-pixel right text margin, and is
// centred vertically. At the fixed height 30 its top is (30 - 24) / 2 = 3.
QRect CComboBoxLine::ClearIconRect() const { return QRect(width() - 27, (height() - 24) / 2, 24, 24); }

void CComboBoxLine::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->pos() + QPoint(0, height());
    m_bPressed = ClearIconRect().contains(pos);
    QLineEdit::mousePressEvent(event);
}

void CComboBoxLine::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_bPressed) {
        m_bPressed = false;
        const QPoint pos = event->pos() + QPoint(0, height());
        if (ClearIconRect().contains(pos)) {
            setText(QString());
            // setText emits textChanged but not textEdited, so textEdited is sent explicitly for
            // listeners of user edits.
            emit textEdited(QString());
        }
    }
    QLineEdit::mouseReleaseEvent(event);
}

void CComboBoxLine::mouseMoveEvent(QMouseEvent* event) { QLineEdit::mouseMoveEvent(event); }

void CComboBoxLine::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    // An empty line has nothing to clear, so no icon is drawn.
    if (text().isEmpty()) {
        return;
    }
    QPainter painter(this);
    const QPixmap pixmap(m_bPressed ? QStringLiteral(":/GuiPublic/LineEdit/search_delete_hover.svg")
                                    : QStringLiteral(":/GuiPublic/LineEdit/search_delete.svg"));
    painter.drawPixmap(ClearIconRect(), pixmap);
}

}  // namespace Pellix
