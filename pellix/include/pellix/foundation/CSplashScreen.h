#pragma once

#include "pellix/PellixExport.h"

#include <QSplashScreen>
#include <QVector>

namespace Pellix {

// Splash screen with a centred message framed by engraved lines near the
// bottom of the picture, scaled by a display factor. Clicks do not close it.
class PELLIX_EXPORT CSplashScreen : public QSplashScreen {
    Q_OBJECT
public:
    CSplashScreen(const QPixmap& pixmap, Qt::WindowFlags f = Qt::WindowFlags());
    CSplashScreen(QWidget* parent, const QPixmap& pixmap, Qt::WindowFlags f = Qt::WindowFlags());
    CSplashScreen(QWidget* parent, const QPixmap& pixmap, Qt::WindowFlags f, double scale);
    ~CSplashScreen() override;

    void SetMessageInfo(const QString& message, Qt::Alignment alignment, const QColor& color);
    void SetVersionInfo(const QString& version);
    double Scale() const { return m_dScale; }

    struct EngravedLine {
        QColor color;
        QLineF left;
        QLineF right;
    };
    // The line pairs and the message box for a picture, message width and scale.
    static QVector<EngravedLine> EngravedLines(const QSize& picture, int textWidth, double scale);
    static QRect MessageRect(const QSize& picture, int textWidth, int textHeight, double scale);
    static QFont MessageFont();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void drawContents(QPainter* painter) override;

private:
    QPixmap m_pixmap;
    QString m_strMessage;
    QString m_strVersion;
    Qt::Alignment m_alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    QColor m_colorMessage = Qt::black;
    double m_dScale = 1.0;
};

}  // namespace Pellix
