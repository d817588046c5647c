// CBaseDialog with a bottom bar of confirm (CPrimaryButton) and cancel
// buttons, right-aligned. Cancel rejects the dialog; confirm only emits
// clicked(), so the caller decides whether the input is good enough to close.
#pragma once

#include "brantel/CBaseDialog.h"

class QPushButton;

namespace Brantel {

class CPrimaryButton;

class CBaseDialogWithBottom : public CBaseDialog {
    Q_OBJECT
public:
    explicit CBaseDialogWithBottom(QWidget *parent = nullptr);

    void SetConfirmBtnText(const QString &text);
    void SetCancelBtnText(const QString &text);
    void SetConfirmBtnVisible(bool visible);
    void SetCancelBtnVisible(bool visible);
    QPushButton *GetConfirmBtn() const;
    QPushButton *GetCancelBtn() const;

    // Connects sender's signal to receiver's method (SIGNAL()/SLOT() texts)
    // once: an earlier identical connection is removed first.
    static bool ReConnect(const QObject *sender, const char *signal, const QObject *receiver, const char *method,
                          Qt::ConnectionType type = Qt::AutoConnection);
    // The same with pointers to members.
    template <typename Sender, typename Signal, typename Receiver, typename Slot>
    static QMetaObject::Connection ReConnect(const Sender *sender, Signal signal, const Receiver *receiver, Slot slot,
                                             Qt::ConnectionType type = Qt::AutoConnection)
    {
        QObject::disconnect(sender, signal, receiver, slot);
        return QObject::connect(sender, signal, receiver, slot, type);
    }

private:
    QWidget *m_pBottomBar;
    CPrimaryButton *m_pConfirmBtn;
    CPushButton *m_pCancelBtn;
};

} // namespace Brantel
