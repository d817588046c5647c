#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CLineEdit.h"

namespace Pellix {

class CPushButton;

// One-line search field with a clear and a search button inside its right end.
class PELLIX_EXPORT CSearchLine : public CLineEdit {
    Q_OBJECT
public:
    explicit CSearchLine(QWidget* parent = nullptr);
    ~CSearchLine() override;

    void Init();
    // Border widths through the style sheet; a negative value leaves that side alone.
    void SetOutBorders(int left, int top, int right, int bottom);

Q_SIGNALS:
    void SignalSearchButtonClicked();
    void SignalFilterChanged(const QString& text);
    void SignalSearch();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private Q_SLOTS:
    void OnTextChanged(const QString& text);

private:
    CPushButton* m_pClearButton = nullptr;
    CPushButton* m_pSearchButton = nullptr;
};

}  // namespace Pellix
