/*
 * Builds the multi-page tree view's form in code. The tree fills the top grid cell, and a frame
 * below it holds one row with the total label, the current-page label and the pager control. Every
 * widget gets an object name. retranslateUi sets placeholder texts that UpdateLabels later
 * overwrites.
 */
#include "CMultiPageTreeViewUi.h"

#include "pellix/itemviews/CPagerCtrl.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QTreeView>

namespace Pellix {

void CMultiPageTreeView::Ui::setupUi(QFrame* frame)
{
    // A name the host has already set is kept; only an unnamed frame gets the default.
    if (frame->objectName().isEmpty()) {
        frame->setObjectName(QStringLiteral("CMultiPageTreeView"));
    }
    // This is a starting size only; a parent's layout can change it.
    frame->resize(751, 431);
    gridLayout_2 = new QGridLayout(frame);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setSpacing(6);
    // Zero outer margins keep the tree and the pager row flush with the frame's edges.
    gridLayout_2->setContentsMargins(0, 0, 0, 0);

    m_pTreeView = new QTreeView(frame);
    m_pTreeView->setObjectName(QStringLiteral("m_pTreeView"));
    // Top-level rows show no branch decoration.
    m_pTreeView->setRootIsDecorated(false);
    // Pages are sized on the tree's height less the header: no frame may take rows' space.
    m_pTreeView->setFrameShape(QFrame::NoFrame);
    gridLayout_2->addWidget(m_pTreeView, 0, 0);

    m_pFramePage = new QFrame(frame);
    m_pFramePage->setObjectName(QStringLiteral("m_pFramePage"));
    m_pFramePage->setFrameShape(QFrame::NoFrame);
    m_pFramePage->setFrameShadow(QFrame::Plain);
    gridLayout = new QGridLayout(m_pFramePage);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(0, 0, 0, 0);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    // The label row is inset 9 pixels left and right, 2 above and 5 below.
    horizontalLayout->setContentsMargins(9, 2, 9, 5);
    label = new QLabel(m_pFramePage);
    label->setObjectName(QStringLiteral("label"));
    horizontalLayout->addWidget(label);
    m_pLabelTotalItem = new QLabel(m_pFramePage);
    m_pLabelTotalItem->setObjectName(QStringLiteral("m_pLabelTotalItem"));
    horizontalLayout->addWidget(m_pLabelTotalItem);
    // A fixed 20-pixel gap separates the total count from the page label. The later 40-pixel
    // spacer, with a preferred policy, sits just before the pager.
    horizontalLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    label_10 = new QLabel(m_pFramePage);
    label_10->setObjectName(QStringLiteral("label_10"));
    horizontalLayout->addWidget(label_10);
    m_pLabelCurPage = new QLabel(m_pFramePage);
    m_pLabelCurPage->setObjectName(QStringLiteral("m_pLabelCurPage"));
    horizontalLayout->addWidget(m_pLabelCurPage);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Preferred, QSizePolicy::Minimum));

    m_pPageCtrl = new CPagerCtrl(m_pFramePage);
    m_pPageCtrl->setObjectName(QStringLiteral("m_pPageCtrl"));
    m_pPageCtrl->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The pager is kept at least 400 wide and expands into the rest of the row.
    m_pPageCtrl->setMinimumWidth(400);
    m_pPageCtrl->setFrameShape(QFrame::NoFrame);
    m_pPageCtrl->setFrameShadow(QFrame::Plain);
    horizontalLayout->addWidget(m_pPageCtrl);
    gridLayout->addLayout(horizontalLayout, 0, 0);
    gridLayout_2->addWidget(m_pFramePage, 1, 0);

    // Texts are set last, once every label exists.
    retranslateUi(frame);
}

void CMultiPageTreeView::Ui::retranslateUi(QFrame* frame)
{
    frame->setWindowTitle(QCoreApplication::translate("CMultiPageTreeView", "CMultiPageTreeView"));
    label->setText(QCoreApplication::translate("CMultiPageTreeView", "Total"));
    // Placeholders only: UpdateLabels replaces both counts whenever the view pages or changes
    // page.
    m_pLabelTotalItem->setText(QCoreApplication::translate("CMultiPageTreeView", "1"));
    label_10->setText(QCoreApplication::translate("CMultiPageTreeView", "Page"));
    m_pLabelCurPage->setText(QCoreApplication::translate("CMultiPageTreeView", "1/1"));
}

}  // namespace Pellix
