#pragma once

#include "pellix/PellixExport.h"
#include "pellix/dialogs/CBaseDialog.h"

#include <QScopedPointer>

class QPushButton;

namespace Pellix {

// Base dialog with a bottom bar: a left button (hidden), confirm (accepts)
// and cancel (rejects).
class PELLIX_EXPORT CBaseDialogWithBottom : public CBaseDialog {
    Q_OBJECT
public:
    explicit CBaseDialogWithBottom(QWidget* parent = nullptr);
    ~CBaseDialogWithBottom() override;

    QPushButton* GetLeftBtn() const;
    QPushButton* GetConfirmBtn() const;
    QPushButton* GetCancelBtn() const;
    void SetLeftBtnVisible(bool visible);
    void SetConfirmBtnVisible(bool visible);
    void SetCancelBtnVisible(bool visible);
    void SetConfirmBtnText(const QString& text);
    void SetCancelBtnText(const QString& text);
    void SetYesAndNoText();

    // Drops every connection of `signal` of `sender`, then connects it to `method`.
    static void ReConnect(const QObject* sender, const char* signal, const QObject* receiver, const char* method,
                          Qt::ConnectionType type);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void HideBottom();

private:
    struct BottomUi;
    QScopedPointer<BottomUi> m_pBottomUi;
};

}  // namespace Pellix
