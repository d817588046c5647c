/*
 * One entry in a list of named choices, built from a radio button, a validating line edit and a
 * label. SetShowOption picks which one is visible, ShownChild returns it and FitShownChild sizes
 * it. SetSelected and OnSetSelected track the selected state and emit SignalSelected with the
 * entry's id. The event filter and the mouse press override watch the children and the frame.
 */
#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CFrame.h"

class QHBoxLayout;
class QValidator;

namespace Pellix {

class CLabel;
class CRadioButton;
class CValidateLineEdit;

// One entry of a list of named choices: a radio button, a line edit to
// rename it in place and a label, one of them shown at a time.
class PELLIX_EXPORT CRadioEditComb : public CFrame {
    Q_OBJECT
public:
    // ShowNone, the starting value of m_eShowOption, means none of the three children is chosen.
    enum ShowOption { ShowNone = 0, ShowRadioButton = 1, ShowLineEdit = 2, ShowLabel = 3 };

    explicit CRadioEditComb(QWidget* parent = nullptr);
    explicit CRadioEditComb(const QString& text, QWidget* parent = nullptr);
    ~CRadioEditComb() override;

    void SetShowOption(ShowOption option);
    ShowOption GetShowOption() const { return m_eShowOption; }
    void SetText(const QString& text);
    QString GetText() const { return m_strText; }
    void SetId(int id) { m_iId = id; }
    int GetId() const { return m_iId; }
    // The second argument chooses whether the style is refreshed along with the selected state.
    void SetSelected(bool selected, bool updateStyle);
    bool IsSelected() const { return m_bSelected; }
    void ShowTooltip(const QString& text);
    void SetFocus();
    void SetMaxLength(int length);
    const QValidator* Validator() const;
    void SetLRMargins(int left, int right);

    CRadioButton* RadioButton() const { return m_pRadioButton; }
    CValidateLineEdit* LineEdit() const { return m_pLineEdit; }
    CLabel* Label() const { return m_pLabel; }

Q_SIGNALS:
    // Carries m_iId, which stays -1 until SetId is called.
    void SignalSelected(int id);
    void SignalEditingFinished();
    void SignalMousePressLabel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private Q_SLOTS:
    void OnSetSelected();
    void OnSetText(const QString& strText);

private:
    void Init();
    QWidget* ShownChild() const;
    void FitShownChild();

    ShowOption m_eShowOption = ShowNone;
    QHBoxLayout* m_pLayout = nullptr;
    CRadioButton* m_pRadioButton = nullptr;
    CValidateLineEdit* m_pLineEdit = nullptr;
    CLabel* m_pLabel = nullptr;
    QString m_strText;
    int m_iId = -1;
    bool m_bSelected = false;
    // Both side margins start at 5 pixels; SetLRMargins changes them.
    int m_iLeftMargin = 5;
    int m_iRightMargin = 5;
};

}  // namespace Pellix
