#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CToolButton.h"

namespace Pellix {

// Reports the mouse entering once it has rested 500 ms over the button, and
// leaving at once.
class PELLIX_EXPORT CDelayMouseEnterToolButton : public CToolButton {
    Q_OBJECT
public:
    explicit CDelayMouseEnterToolButton(QWidget* parent = nullptr);
    ~CDelayMouseEnterToolButton() override;

    bool IsMouseIn();

Q_SIGNALS:
    void SignalMouseEnter();
    void SignalMouseLeave();

protected:
    void timerEvent(QTimerEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QBasicTimer m_enterTimer;
    int m_iEnterDelay = 500;
};

}  // namespace Pellix
