/*
 * Picture label that paints a selection border, a picture scaled into a box, an optional caption,
 * and an animation overlay. PutPicture with a path decodes the file to the box size under a pixel
 * limit shared by all labels. The label starts with a default picture and ReleasePicture goes back
 * to it. The box shrinks to a centred square when caption text is set.
 */
#include "pellix/media/pictures/CPicLabel.h"

#include "PictureDecoder.h"
#include "pellix/foundation/Utility.h"

#include <QFile>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace Pellix {

namespace {

// Shared by every label; SetMaxImagePixels changes it for all later loads.
qint64 g_maxImagePixels = 100 * 1000 * 1000;

// The file is loaded again on each call.
QPixmap DefaultPicture() { return QPixmap(GetTargetPathFile(QStringLiteral("ChannelCapture/example_pic.png"))); }

}  // namespace

CPicLabel::CPicLabel(QWidget* parent) : CPicBaseLabel(parent), m_pixPicture(DefaultPicture()) {}

CPicLabel::CPicLabel(int left, int top, int right, int bottom, QWidget* parent)
    : CPicBaseLabel(parent), m_pixPicture(DefaultPicture()), m_iLeft(left), m_iTop(top), m_iRight(right),
      m_iBottom(bottom)
{}

CPicLabel::~CPicLabel() = default;

void CPicLabel::SetMaxImagePixels(qint64 pixels) { g_maxImagePixels = pixels; }

qint64 CPicLabel::GetMaxImagePixels() { return g_maxImagePixels; }

void CPicLabel::PutPicture(unsigned int serial, QString path)
{
    m_uiLsh = serial;
    // For a missing file the serial still changes, but the old picture, path and loaded flag stay.
    if (QFile::exists(path)) {
        m_strPath = path;
        const QString loadPath = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
        // Decoding targets the box's current size, so a later resize does not decode again.
        const QImage image = DecodePictureForBox(loadPath, PictureBox().size(), g_maxImagePixels);
        // A failed decode keeps the previous picture.
        m_bLoaded = !image.isNull();
        if (m_bLoaded) {
            m_pixPicture = QPixmap::fromImage(image);
        }
    }
    update();
}

void CPicLabel::PutPicture(const QPixmap& pixmap)
{
    // The loaded flag is left as it was, so ReleasePicture replaces this pixmap only when a path
    // load set that flag earlier.
    m_pixPicture = pixmap;
    if (!pixmap.isNull()) {
        resize(pixmap.size());
    }
}

void CPicLabel::PutPicture(unsigned int serial, const QPixmap& pixmap)
{
    m_uiLsh = serial;
    PutPicture(pixmap);
    update();
}

void CPicLabel::ReleasePicture()
{
    if (m_bLoaded) {
        m_pixPicture = DefaultPicture();
        m_bLoaded = false;
        update();
    }
}

void CPicLabel::SetSelected(bool selected)
{
    if (selected != m_bSelected) {
        m_bSelected = selected;
        update();
    }
}

// Goes to the tool tip, not to the base class's stored tips.
void CPicLabel::SetTips(const QString& tips) { setToolTip(tips); }

void CPicLabel::SetText(const QString& text)
{
    if (text != m_strText) {
        m_strText = text;
        SetTips(text);
    }
}

void CPicLabel::SetAnimationState(int state) { CPicBaseLabel::SetAnimationState(state); }

QPixmap CPicLabel::GetPixmap() const { return m_pixPicture; }

void CPicLabel::SetBackgroundPixmap(const QPixmap& pixmap) { m_pixBackground = pixmap; }

QColor CPicLabel::GetSelColor() const { return m_colorSel; }

void CPicLabel::SetSelColor(const QColor& color) { m_colorSel = color; }

// With text, the box is a square of side height - 25 at y 5, centred: a 120×100 label gives (22,
// 5, 75, 75), with the caption in the 20 pixels below it at y 80. Without text, the margins from
// the constructor are cut off.
QRect CPicLabel::PictureBox() const
{
    if (!m_strText.isEmpty()) {
        const int side = height() - 25;
        return QRect((width() - side) / 2, 5, side, side);
    }
    return QRect(m_iLeft, m_iTop, width() - m_iLeft - m_iRight, height() - m_iTop - m_iBottom);
}

void CPicLabel::mousePressEvent(QMouseEvent* event)
{
    Q_EMIT SignalPicLabelClicked();
    QWidget::mousePressEvent(event);
}

void CPicLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    Q_EMIT SignalDoubleClicked(m_uiLsh);
    QWidget::mouseDoubleClickEvent(event);
}

void CPicLabel::leaveEvent(QEvent* event)
{
    Q_EMIT SignalLeaveEvent();
    QWidget::leaveEvent(event);
}

void CPicLabel::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QPen selPen(m_colorSel);
    selPen.setWidthF(2.5);
    painter.save();
    painter.setPen(m_bSelected ? selPen : QPen(Qt::NoPen));
    painter.setBrush(Qt::NoBrush);
    // Without selection the pen is NoPen, so no border shows.
    painter.drawRect(QRectF(0, 0, width() - 1.2, height() - 1.5));

    const QRect box = PictureBox();
    if (!m_strText.isEmpty()) {
        const QString elided = fontMetrics().elidedText(m_strText, Qt::ElideRight, width());
        painter.setPen(Qt::black);
        painter.setFont(font());
        painter.drawText(QRect(0, box.y() + box.height(), width(), 20), Qt::AlignHCenter | Qt::TextWordWrap, elided);
    }
    painter.setPen(Qt::NoPen);
    // A box with no area skips both the background and the picture.
    if (box.width() > 0 && box.height() > 0) {
        if (!m_pixBackground.isNull()) {
            painter.drawPixmap(box, m_pixBackground);
        }
        // While animating, a fixed import image takes the place of the picture.
        const QPixmap source =
            m_bAnimating ? QPixmap(QStringLiteral(":/Tarvix/Pictrue/Images/Public/Control/Pictrue/ImportStream.png"))
                         : m_pixPicture;
        if (!source.isNull()) {
            painter.drawPixmap(box, source);
        }
    }
    if (m_bAnimating && !m_pixAnimation.isNull()) {
        // The animation frame sits in a 44×44 square at the bottom-right corner.
        painter.drawPixmap(QRect(width() - 44, height() - 44, 44, 44), m_pixAnimation);
    }
    painter.restore();
    painter.end();
    QFrame::paintEvent(event);
}

}  // namespace Pellix
