#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CScrollBar.h"

namespace Pellix {

class CToolButton;

// Vertical slim scroll bar with a pair of page buttons at its far end (hidden
// until a host shows them).
class PELLIX_EXPORT CVerScrollBar : public CScrollBar {
    Q_OBJECT
public:
    explicit CVerScrollBar(QWidget* parent = nullptr);
    ~CVerScrollBar() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void sliderChange(SliderChange change) override;

private Q_SLOTS:
    void OnPrePageBtnClicked();
    void OnNextPageBtnClicked();

private:
    CToolButton* m_pPreToolButton = nullptr;
    CToolButton* m_pNextToolButton = nullptr;
};

}  // namespace Pellix
