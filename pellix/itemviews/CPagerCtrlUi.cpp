/*
 * Builds the pager's form in code. One row holds an expanding spacer, the previous button, the
 * segment strip and the next button. Beside it sit a "Page" label, a small page-number box and a
 * Go button. Every widget gets an object name, the arrow icons load from Qt resource paths, and
 * retranslateUi sets the visible texts.
 */
#include "CPagerCtrlUi.h"

#include "pellix/foundation/CLineEdit.h"
#include "pellix/foundation/CPushButton.h"
#include "pellix/foundation/CSelfDrawnButton.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QSpacerItem>

namespace Pellix {

void CPagerCtrl::Ui::setupUi(QFrame* frame)
{
    if (frame->objectName().isEmpty()) {
        frame->setObjectName(QStringLiteral("CPagerCtrl"));
    }
    // This is a starting size only; a parent's layout can change it.
    frame->resize(536, 46);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);

    gridLayout = new QGridLayout(frame);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    const QMargins margins = gridLayout->contentsMargins();
    // The left and right margins drop to zero, while the layout's default top and bottom margins
    // stay.
    gridLayout->setContentsMargins(0, margins.top(), 0, margins.bottom());

    gridLayout_4 = new QGridLayout();
    gridLayout_4->setObjectName(QStringLiteral("gridLayout_4"));
    // The arrow row and the go-to group sit side by side with no spacing between them.
    gridLayout_4->setSpacing(0);
    gridLayout_3 = new QGridLayout();
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    gridLayout_3->setHorizontalSpacing(6);
    gridLayout_3->setVerticalSpacing(0);
    // The expanding spacer in column 0 pushes the arrows and segments to the right.
    gridLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);

    m_pBtnPrevious = new CPushButton(frame);
    m_pBtnPrevious->setObjectName(QStringLiteral("m_pBtnPrevious"));
    // Both arrows are fixed at 30 by 24 pixels.
    m_pBtnPrevious->setFixedSize(30, 24);
    m_pBtnPrevious->setIcon(QIcon(QStringLiteral(":/Tarvix/Toolbar/Images/Public/Control/Toolbar/Backward.png")));
    gridLayout_3->addWidget(m_pBtnPrevious, 0, 1);

    m_pPageBtn = new CSelfDrawnButton(frame);
    m_pPageBtn->setObjectName(QStringLiteral("m_pPageBtn"));
    m_pPageBtn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pPageBtn->setMinimumSize(0, 24);
    // The height is held at 24 while the width may grow; 16777215 is Qt's largest widget size.
    // CPagerCtrl later fixes this height at 22.
    m_pPageBtn->setMaximumSize(16777215, 24);
    m_pPageBtn->setStyleSheet(QString());
    gridLayout_3->addWidget(m_pPageBtn, 0, 2);

    m_pBtnNext = new CPushButton(frame);
    m_pBtnNext->setObjectName(QStringLiteral("m_pBtnNext"));
    m_pBtnNext->setFixedSize(30, 24);
    m_pBtnNext->setIcon(QIcon(QStringLiteral(":/Tarvix/Toolbar/Images/Public/Control/Toolbar/Forward.png")));
    gridLayout_3->addWidget(m_pBtnNext, 0, 3);
    gridLayout_4->addLayout(gridLayout_3, 0, 0);

    gridLayout_2 = new QGridLayout();
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    label = new QLabel(frame);
    label->setObjectName(QStringLiteral("label"));
    label->setMinimumWidth(40);
    label->setLayoutDirection(Qt::LeftToRight);
    // Right-aligned so the text sits next to the page-number box.
    label->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    gridLayout_2->addWidget(label, 0, 0);

    m_pEditPage = new CLineEdit(frame);
    m_pEditPage->setObjectName(QStringLiteral("m_pEditPage"));
    m_pEditPage->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The page-number box stays at 42 by 22 whatever space the row has.
    m_pEditPage->setFixedSize(42, 22);
    gridLayout_2->addWidget(m_pEditPage, 0, 1);

    m_pBtnGotoPage = new CPushButton(frame);
    m_pBtnGotoPage->setObjectName(QStringLiteral("m_pBtnGotoPage"));
    m_pBtnGotoPage->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_pBtnGotoPage->setMinimumSize(40, 24);
    m_pBtnGotoPage->setMaximumHeight(24);
    gridLayout_2->addWidget(m_pBtnGotoPage, 0, 2);
    gridLayout_4->addLayout(gridLayout_2, 0, 1);
    gridLayout->addLayout(gridLayout_4, 0, 0);

    // Texts are set only after every widget exists.
    retranslateUi(frame);
}

void CPagerCtrl::Ui::retranslateUi(QFrame* frame)
{
    frame->setWindowTitle(QCoreApplication::translate("CPagerCtrl", "PagerCtrl"));
    label->setText(QCoreApplication::translate("CPagerCtrl", "Page"));
    m_pBtnGotoPage->setText(QCoreApplication::translate("CPagerCtrl", "Go"));
}

}  // namespace Pellix
