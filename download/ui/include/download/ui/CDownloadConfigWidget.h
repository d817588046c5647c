// The download settings dialog: five settings of "DownloadConfig.json" as
// rows of a label and a control, with Save, Reset and Close. Hidden on
// Escape, Return and loss of activation (CQssWidgetBox). Saving also puts the
// settings to work (ApplySettings); the pack size has no effect here and is
// shown disabled.
// Thread contract: GUI thread only.
#pragma once

#include "download/ui/CQssWidgetBox.h"

#include <QtGlobal>

#include <memory>

class CDownloadConfigContentWidget;
class CSelectionWidget;

namespace Ui {
class DownloadConfigWidget;
}

namespace Pellix {
class CComboBox;
class CCommandButton;
class CToolPushButton;
} // namespace Pellix

class CDownloadConfigWidget : public CQssWidgetBox {
    Q_OBJECT
public:
    explicit CDownloadConfigWidget(QWidget *parent = nullptr);
    ~CDownloadConfigWidget() override;

    void ReadConfig();

    // Tests: where the settings are written (default CDLConfigOper::WriteConfig).
    using WriteFunction = bool (*)(const QVariantMap &);
    static void SetWriteFunctionForTest(WriteFunction function);
    // Tests: the program the autostart entry starts (default: this program).
    static void SetProgramPathForTest(const QString &path);

    // The engine's running limit and the autostart entry from a settings
    // map; false when the autostart entry could not be changed.
    static bool ApplySettings(const QVariantMap &config);
    // The running limit a stored "dl_max" stands for: its number when the
    // list has it, else the list's default (5), as the dialog shows it.
    static int MaxRunningFor(const QVariant &stored);

    Pellix::CToolPushButton *AutoSwitch() const { return m_pAutoButton; }
    Pellix::CToolPushButton *RingSwitch() const { return m_pRingButton; }
    Pellix::CToolPushButton *DeleteSwitch() const { return m_pDeleteButton; }
    Pellix::CComboBox *MaxList() const { return m_pMaxCombo; }
    CSelectionWidget *PackSelector() const { return m_pPackSelector; }
    Pellix::CCommandButton *SaveButton() const;
    Pellix::CCommandButton *ResetButton() const;

public slots:
    void onCloseWindow();
    void onSaveConfig();
    void onResetConfig();
    quint64 getPackSize(int n_idex);

private:
    static QString &ProgramPathSlot();
    Pellix::CToolPushButton *AddSwitchRow(const QString &label);
    void AddRow(const QString &label, QWidget *control);

    std::unique_ptr<Ui::DownloadConfigWidget> ui;
    CDownloadConfigContentWidget *m_pContent = nullptr;
    Pellix::CToolPushButton *m_pAutoButton = nullptr;
    Pellix::CToolPushButton *m_pRingButton = nullptr;
    Pellix::CToolPushButton *m_pDeleteButton = nullptr;
    Pellix::CComboBox *m_pMaxCombo = nullptr;
    CSelectionWidget *m_pPackSelector = nullptr;
};
