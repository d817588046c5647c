#pragma once

#include "pellix/PellixExport.h"
#include "pellix/media/pictures/CPicBaseLabel.h"

#include <QColor>

namespace Pellix {

// Thumbnail cell of the picture lists: one picture file scaled into a box,
// a frame in the selection colour when selected, an optional caption (which
// is also the tool tip) and the loading animation.
class PELLIX_EXPORT CPicLabel : public CPicBaseLabel {
    Q_OBJECT
    Q_PROPERTY(QColor m_colorSel READ GetSelColor WRITE SetSelColor)
public:
    explicit CPicLabel(QWidget* parent = nullptr);
    CPicLabel(int left, int top, int right, int bottom, QWidget* parent = nullptr);
    ~CPicLabel() override;

    // Loads the file decoded at the size of the picture box; a missing file or
    // one above the pixel limit keeps the picture shown.
    void PutPicture(unsigned int serial, QString path) override;
    void PutPicture(const QPixmap& pixmap);
    void PutPicture(unsigned int serial, const QPixmap& pixmap);
    void SetSelected(bool selected) override;
    void SetTips(const QString& tips) override;
    void SetText(const QString& text);
    void SetAnimationState(int state) override;
    QPixmap GetPixmap() const;
    void SetBackgroundPixmap(const QPixmap& pixmap);
    QColor GetSelColor() const;
    void SetSelColor(const QColor& color);

    // Whether the last PutPicture(serial, path) loaded its file.
    bool IsPictureLoaded() const { return m_bLoaded; }
    // Drops the loaded picture for the default one (buffered lists).
    void ReleasePicture();
    // The box the picture is drawn into, from the margins and caption.
    QRect PictureBox() const;

    // Images whose header announces more pixels than this do not load.
    static void SetMaxImagePixels(qint64 pixels);
    static qint64 GetMaxImagePixels();

Q_SIGNALS:
    void SignalPicLabelClicked();
    void SignalDoubleClicked(unsigned int uLsh);
    void SignalLeaveEvent();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    QPixmap m_pixPicture;
    QPixmap m_pixBackground;
    QColor m_colorSel{255, 255, 0};
    int m_iLeft = 2;
    int m_iTop = 2;
    int m_iRight = 2;
    int m_iBottom = 2;
    QString m_strText;
    bool m_bLoaded = false;
};

}  // namespace Pellix
