#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CScrollBar.h"

namespace Pellix {

class CToolButton;

// Horizontal slim scroll bar with a pair of page buttons at its far end (hidden
// until a host shows them).
class PELLIX_EXPORT CHorScrollBar : public CScrollBar {
    Q_OBJECT
public:
    explicit CHorScrollBar(QWidget* parent = nullptr);
    ~CHorScrollBar() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void sliderChange(SliderChange change) override;

private Q_SLOTS:
    void OnLeftPageBtnClicked();
    void OnRightPageBtnClicked();

private:
    CToolButton* m_pLeftToolButton = nullptr;
    CToolButton* m_pRightToolButton = nullptr;
};

}  // namespace Pellix
