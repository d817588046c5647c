#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CLineEdit.h"

namespace Pellix {

// Line edit whose tool tip is a help text while focused and the placeholder
// when it is left empty.
class PELLIX_EXPORT CPlaceholdLineEdit : public CLineEdit {
    Q_OBJECT
public:
    explicit CPlaceholdLineEdit(QWidget* parent = nullptr);
    ~CPlaceholdLineEdit() override;

    void SetToolTips(const QString& text);
    void setPlaceholderText(const QString& text);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString m_strToolTips;
};

}  // namespace Pellix
