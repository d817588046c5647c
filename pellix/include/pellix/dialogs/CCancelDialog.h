#pragma once

#include "pellix/PellixExport.h"
#include "pellix/dialogs/CBaseDialogWithBottom.h"

namespace Pellix {

// Waiting box with a text, an optional animation and a cancel button that,
// when clicked, gives way to a cancelling text and SignalCancel(). It never
// closes itself: its owner ends it once the work has stopped.
class PELLIX_EXPORT CCancelDialog : public CBaseDialogWithBottom {
    Q_OBJECT
public:
    explicit CCancelDialog(QWidget* parent = nullptr, const QString& text = QString(),
                           const QString& cancellingText = QString(), const QString& moviePath = QString());
    ~CCancelDialog() override;

Q_SIGNALS:
    void SignalCancel();
};

}  // namespace Pellix
