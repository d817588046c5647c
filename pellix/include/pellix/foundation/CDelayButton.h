#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CPushButton.h"

#include <QBasicTimer>

namespace Pellix {

// Emits SignalDelayRelease a response time after the last release (for a
// checkable button, only once it is found unchecked when the time runs out).
class PELLIX_EXPORT CDelayButton : public CPushButton {
    Q_OBJECT
public:
    explicit CDelayButton(QWidget* parent = nullptr);
    explicit CDelayButton(const QString& text, QWidget* parent = nullptr);
    CDelayButton(const QIcon& icon, const QString& text, QWidget* parent = nullptr);
    ~CDelayButton() override;

    void SetResponseTime(int msec);

Q_SIGNALS:
    void SignalDelayRelease();

protected:
    void timerEvent(QTimerEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void InitButton();

    QBasicTimer m_responseTimer;
    int m_iResponseTime = 2000;
};

}  // namespace Pellix
