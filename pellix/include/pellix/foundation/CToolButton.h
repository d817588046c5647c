#pragma once

#include "pellix/PellixExport.h"

#include <QBasicTimer>
#include <QToolButton>

namespace Pellix {

// Tool button that can refuse clicks for a while after each accepted click.
class PELLIX_EXPORT CToolButton : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible)
public:
    explicit CToolButton(QWidget* parent = nullptr);
    ~CToolButton() override;

    void SetClickIntervalEnable(bool enable);
    void SetClickInterval(int msec);
    void setIconSize(const QSize& size);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QBasicTimer m_clickTimer;
    bool m_bClickIntervalCheck = false;
    int m_iClickInterval = 0;
};

}  // namespace Pellix
