#pragma once

// Form of the compact pager, built in code; the object names are what the
// host's style sheets address.
#include "pellix/itemviews/CPagerCtrl.h"

class QGridLayout;
class QLabel;

namespace Pellix {

class CIntValidator;
class CLineEdit;
class CPushButton;
class CSelfDrawnButton;

struct CPagerCtrl::Ui {
    QGridLayout* gridLayout = nullptr;
    QGridLayout* gridLayout_4 = nullptr;
    QGridLayout* gridLayout_3 = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    CPushButton* m_pBtnPrevious = nullptr;
    CSelfDrawnButton* m_pPageBtn = nullptr;
    CPushButton* m_pBtnNext = nullptr;
    QLabel* label = nullptr;
    CLineEdit* m_pEditPage = nullptr;
    CPushButton* m_pBtnGotoPage = nullptr;
    CIntValidator* m_pValidator = nullptr;  // the go-to field's, replaced with each page count

    void setupUi(QFrame* frame);
    void retranslateUi(QFrame* frame);
};

}  // namespace Pellix
