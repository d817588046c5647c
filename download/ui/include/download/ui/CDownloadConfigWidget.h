// The download settings dialog: five settings of "DownloadConfig.json" as
// rows of a label and a control, with Save, Reset and Close. Hidden on
// Escape, Return and loss of activation (CQssWidgetBox).
// Thread contract: GUI thread only.
#pragma once

#include "download/ui/CQssWidgetBox.h"

#include <QtGlobal>

class CSelectionWidget;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace Pellix {
class CComboBox;
class CCommandButton;
class CToolPushButton;
} // namespace Pellix

class CDownloadConfigWidget : public CQssWidgetBox {
    Q_OBJECT
public:
    explicit CDownloadConfigWidget(QWidget *parent = nullptr);

    void ReadConfig();

    // Tests: where the settings are written (default CDLConfigOper::WriteConfig).
    using WriteFunction = bool (*)(const QVariantMap &);
    static void SetWriteFunctionForTest(WriteFunction function);

    Pellix::CToolPushButton *AutoSwitch() const { return m_pAutoButton; }
    Pellix::CToolPushButton *RingSwitch() const { return m_pRingButton; }
    Pellix::CToolPushButton *DeleteSwitch() const { return m_pDeleteButton; }
    Pellix::CComboBox *MaxList() const { return m_pMaxCombo; }
    CSelectionWidget *PackSelector() const { return m_pPackSelector; }
    Pellix::CCommandButton *SaveButton() const { return m_pSaveButton; }
    Pellix::CCommandButton *ResetButton() const { return m_pResetButton; }

public slots:
    void onCloseWindow();
    void onSaveConfig();
    void onResetConfig();
    quint64 getPackSize(int n_idex);

private:
    Pellix::CToolPushButton *AddSwitchRow(QVBoxLayout *rows, const QString &label);
    QWidget *AddRow(QVBoxLayout *rows, const QString &label, QWidget *control);

    Pellix::CToolPushButton *m_pAutoButton = nullptr;
    Pellix::CToolPushButton *m_pRingButton = nullptr;
    Pellix::CToolPushButton *m_pDeleteButton = nullptr;
    Pellix::CComboBox *m_pMaxCombo = nullptr;
    CSelectionWidget *m_pPackSelector = nullptr;
    Pellix::CCommandButton *m_pSaveButton = nullptr;
    Pellix::CCommandButton *m_pResetButton = nullptr;
};
