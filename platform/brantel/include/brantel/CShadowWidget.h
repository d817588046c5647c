// A soft drop shadow behind another top-level window: a translucent window
// kShadowWidth larger on each side that follows the window's moves, resizes,
// showing and hiding. GUI thread.
#pragma once

#include <QPointer>
#include <QWidget>

namespace Brantel {

class CShadowWidget : public QWidget {
    Q_OBJECT
public:
    enum ShadowMode {
        ShadowAround = 0, // even on every side
        ShadowBelow = 1,  // shifted down, as light from above casts it
    };
    static constexpr int kShadowWidth = 10;
    static constexpr int kBelowShift = 4;

    explicit CShadowWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Follows `widget`, whose corners are rounded by `radius`.
    void setWidget(QWidget *widget, int radius);
    QWidget *Widget() const { return m_widget; }
    void setShadowMode(ShadowMode mode);
    void setShadowMode(int mode) { setShadowMode(static_cast<ShadowMode>(mode)); }
    ShadowMode Mode() const { return m_mode; }

    // The geometry the shadow takes for the followed window's geometry.
    QRect ShadowGeometry(const QRect &widgetGeometry) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Follow();

    QPointer<QWidget> m_widget;
    int m_radius = 0;
    ShadowMode m_mode = ShadowAround;
};

} // namespace Brantel
