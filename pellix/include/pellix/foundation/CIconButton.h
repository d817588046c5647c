#pragma once

#include "pellix/PellixExport.h"

#include <QPixmap>
#include <QPushButton>

namespace Pellix {

// Push button that paints only a centred pixmap, optionally with a fading opacity.
class PELLIX_EXPORT CIconButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(float m_fIconOpacity READ GetIconOpacity WRITE SetIconOpacity)
    Q_PROPERTY(bool m_bOpenAnimation READ IsOpenAnimation WRITE SetOpenAnimation)
    Q_PROPERTY(QPixmap m_pixmap READ GetPixmap WRITE SetPixmap)
public:
    explicit CIconButton(QWidget* parent = nullptr);
    ~CIconButton() override;

    void SetPixmap(const QPixmap& pixmap);
    QPixmap GetPixmap() const { return m_pixmap; }
    void SetIconOpacity(float opacity);
    float GetIconOpacity() const { return m_fIconOpacity; }
    void SetOpenAnimation(bool on) { m_bOpenAnimation = on; }
    bool IsOpenAnimation() const { return m_bOpenAnimation; }

    // Fades the opacity to 1.0 (show) or 0.0 (hide) over 160 ms.
    void AnimateShow(bool show);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    float m_fIconOpacity = 1.0f;  // a fade may start before any SetIconOpacity
    bool m_bOpenAnimation = false;
    QPixmap m_pixmap;
};

}  // namespace Pellix
