#pragma once

// Form of the multi-page tree view, built in code; the object names are what
// the host's style sheets address.
#include "pellix/itemviews/CMultiPageTreeView.h"

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QTreeView;

namespace Pellix {

class CPagerCtrl;

struct CMultiPageTreeView::Ui {
    QGridLayout* gridLayout_2 = nullptr;
    QTreeView* m_pTreeView = nullptr;
    QFrame* m_pFramePage = nullptr;
    QGridLayout* gridLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label = nullptr;
    QLabel* m_pLabelTotalItem = nullptr;
    QLabel* label_10 = nullptr;
    QLabel* m_pLabelCurPage = nullptr;
    CPagerCtrl* m_pPageCtrl = nullptr;

    void setupUi(QFrame* frame);
    void retranslateUi(QFrame* frame);
};

}  // namespace Pellix
