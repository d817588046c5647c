#pragma once

#include "pellix/PellixExport.h"

#include <QFrame>

class QHBoxLayout;
class QSpacerItem;

namespace Pellix {

class CPushButton;
class CSelfDrawnButton;

// Numbered page bar: Previous, the page numbers of the current group of ten,
// Next. Keeps only counters; the caller shows the data of the page it is told
// about through SignalShowPage. GUI thread only.
class PELLIX_EXPORT CPageInfo : public QFrame {
    Q_OBJECT
public:
    explicit CPageInfo(QWidget* parent = nullptr);
    ~CPageInfo() override;

    // Stores the count; nothing is redisplayed until a page is shown.
    void SetPageInfo(unsigned int count);
    // 0 hides everything; a page above the count changes nothing.
    void ShowSelectedPage(unsigned int page);
    void HideAllPage();

Q_SIGNALS:
    void SignalShowPage(unsigned int uiPageNO);

private Q_SLOTS:
    void ClickPage();
    void ClickedNext();
    void ClickedPrior();

private:
    static constexpr unsigned int kGroupSize = 10;

    CSelfDrawnButton* m_pPageButtons = nullptr;
    CPushButton* m_pPreviousButton = nullptr;
    CPushButton* m_pNextButton = nullptr;
    unsigned int m_uiPageCount = 0;
    unsigned int m_uiCurrentPage = 0;
    int m_iIndexInGroup = 0;
    QHBoxLayout* m_pLayout = nullptr;
    QSpacerItem* m_pSpacer = nullptr;
};

}  // namespace Pellix
