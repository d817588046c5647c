#pragma once

#include "pellix/PellixExport.h"
#include "pellix/dialogs/CBaseDialogWithBottom.h"

#include <QScopedPointer>

class QTimer;

namespace Pellix {

// Progress dialog: a text line and a bar fed with a fraction. It accepts
// itself once the bar is full and reports a user cancel as SignalCancel.
class PELLIX_EXPORT CProgress : public CBaseDialogWithBottom {
    Q_OBJECT
public:
    explicit CProgress(QWidget* parent = nullptr);
    ~CProgress() override;

    void SetProgressText(const QString& text);

Q_SIGNALS:
    void SignalCancel();

protected Q_SLOTS:
    // 1.0 means complete.
    void OnProgressChanged(float fPercent);
    void OnUpdateBar();

private:
    struct Ui;
    QScopedPointer<Ui> m_pUi;
    float m_fPercent = 0.0f;
    QTimer* m_pTimer = nullptr;
    bool m_bFinished = false;
};

}  // namespace Pellix
