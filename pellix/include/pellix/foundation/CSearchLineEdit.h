/*
 * Declares a search field derived from CFancyLineEdit whose parts are reached through a pointer,
 * so this header needs only a forward declaration of CSearchLineEditUi.
 */
#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CFancyLineEdit.h"

namespace Pellix {

class CSearchLineEditUi;

// Search field: a filter line edit with a magnifier on its left.
class PELLIX_EXPORT CSearchLineEdit : public CFancyLineEdit {
    Q_OBJECT
public:
    explicit CSearchLineEdit(QWidget* parent = nullptr);
    ~CSearchLineEdit() override;

    void SetPlaceholderText(const QString& text);
    QString GetCurrentFilterText();
    // Marked const yet sets the text; a const method can still act through the ui pointer, since
    // only the pointer, not its target, is const there.
    void SetCurrentFilterText(const QString& text) const;
    void SetFocusToLineEdit();
    bool LineEditHasFocus();
    void SetSelectContent(int start, int length);
    void SetTooltipToLineEdit(const QString& text);
    void SetMaxLineEditLength(int length);
    void ClearFilterText();
    void SetFocusToButton();

    CFilterLineEdit* FilterLineEdit() const;

Q_SIGNALS:
    void SignalFilterChanged(const QString& text);
    void SignalSearch();

private:
    CSearchLineEditUi* ui = nullptr;
};

}  // namespace Pellix
