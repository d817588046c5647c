#pragma once

// Forms of the base dialogs, built in code; the object names are what the
// host's style sheets address.
#include "pellix/dialogs/CBaseDialog.h"
#include "pellix/dialogs/CBaseDialogWithBottom.h"
#include "pellix/foundation/CCommandButton.h"
#include "pellix/foundation/CFrame.h"
#include "pellix/foundation/CPushButton.h"
#include "pellix/foundation/CTitleWidget.h"
#include "pellix/foundation/CWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSpacerItem>

namespace Pellix {

struct CBaseDialog::Ui {
    QGridLayout* gridLayout_2 = nullptr;
    CWidget* m_pNoBottomWidget = nullptr;
    QGridLayout* m_pGridBaseDialog = nullptr;
    CTitleWidget* m_pTitleWidget = nullptr;
    CFrame* m_pContentFrame = nullptr;
    CPushButton* m_pDialogCloseBtn = nullptr;
    CPushButton* m_pDialogSizeBtn = nullptr;
    CPushButton* m_pDialogMinBtn = nullptr;

    void setupUi(QDialog* dialog);
};

struct CBaseDialogWithBottom::BottomUi {
    CFrame* m_pBottomFrame = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    CPushButton* m_pLeftBtn = nullptr;
    CCommandButton* m_pConfirmBtn = nullptr;
    CSecondCommandButton* m_pCancelBtn = nullptr;

    void setupUi(QDialog* form);
};

}  // namespace Pellix
