/*
 * Declares the tip window that CToolTip drives, with a static pointer to the one live instance and
 * two timers that end it.
 */
#pragma once

#include <QBasicTimer>
#include <QLabel>
#include <QPointer>

namespace Pellix {

// The one tip label window of CToolTip (internal).
class CToolLabel : public QLabel {
    Q_OBJECT
public:
    CToolLabel(const QString& text, QWidget* parent);
    ~CToolLabel() override;

    // The live label, or null; set by the constructor and cleared by the destructor.
    static CToolLabel* s_pInstance;

    void reuseTip(const QString& text);
    void restartExpireTimer();
    void hideTip();
    void hideTipImmediately();
    void setTipRect(QWidget* w, const QRect& rect);
    void placeTip(const QPoint& pos, QWidget* w);
    bool tipChanged(const QPoint& pos, const QString& text, QObject* o) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QBasicTimer m_hideTimer;
    QBasicTimer m_expireTimer;
    // Widget whose coordinates m_rect uses; clears itself if that widget is deleted.
    QPointer<QWidget> m_pWidget;
    QRect m_rect;
};

}  // namespace Pellix
