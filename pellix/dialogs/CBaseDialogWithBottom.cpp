/*
 * Adds a bottom bar to the base dialog, holding an optional left button, a confirm button and a
 * cancel button. BottomUi::setupUi creates the bar on the dialog. The constructor then moves the
 * bar into row 2 of the base grid, which it finds by object name. It also renames the content
 * frame for styling, hides the left button, and wires confirm to accept and cancel to reject.
 * Return, Enter and Select click confirm only when it is visible, while Escape does nothing.
 */
#include "pellix/dialogs/CBaseDialogWithBottom.h"
#include "CBaseDialogUi.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QStyle>

namespace Pellix {

void CBaseDialogWithBottom::BottomUi::setupUi(QDialog* form)
{
    if (form->objectName().isEmpty()) {
        form->setObjectName(QStringLiteral("BaseDialogBottomUi"));
    }
    // These limits apply to the whole dialog. The subclasses shown here replace them with their
    // own setFixedSize.
    form->resize(307, 49);
    form->setMinimumSize(307, 49);
    form->setMaximumSize(307, 49);
    m_pBottomFrame = new CFrame(form);
    m_pBottomFrame->setObjectName(QStringLiteral("m_pBottomFrame"));
    // This geometry only applies until the constructor adds the frame to the base grid, which then
    // controls it.
    m_pBottomFrame->setGeometry(0, 0, 307, 49);
    m_pBottomFrame->setMinimumSize(0, 0);
    m_pBottomFrame->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_pBottomFrame->setStyleSheet(QString());
    m_pBottomFrame->setFrameShape(QFrame::NoFrame);
    m_pBottomFrame->setFrameShadow(QFrame::Raised);
    gridLayout_2 = new QGridLayout(m_pBottomFrame);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    // A margin of -1 keeps the style's default left margin. The other margins are 0 on top and 20
    // on the right and bottom.
    gridLayout_2->setContentsMargins(-1, 0, 20, 20);
    m_pLeftBtn = new CPushButton(m_pBottomFrame);
    m_pLeftBtn->setObjectName(QStringLiteral("m_pLeftBtn"));
    m_pLeftBtn->setMinimumSize(101, 24);
    gridLayout_2->addWidget(m_pLeftBtn, 0, 0);
    // The expanding spacer pushes confirm and cancel to the right edge while the left button stays
    // at the left.
    gridLayout_2->addItem(new QSpacerItem(10, 25, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    m_pConfirmBtn = new CCommandButton(m_pBottomFrame);
    m_pConfirmBtn->setObjectName(QStringLiteral("m_pConfirmBtn"));
    m_pConfirmBtn->setMinimumSize(90, 30);
    gridLayout_2->addWidget(m_pConfirmBtn, 0, 2);
    m_pCancelBtn = new CSecondCommandButton(m_pBottomFrame);
    m_pCancelBtn->setObjectName(QStringLiteral("m_pCancelBtn"));
    m_pCancelBtn->setMinimumSize(90, 30);
    gridLayout_2->addWidget(m_pCancelBtn, 0, 3);

    // These texts are translated under the "BaseDialogBottomUi" context, not the class's own tr
    // context.
    form->setWindowTitle(QCoreApplication::translate("BaseDialogBottomUi", "Form"));
    m_pLeftBtn->setText(QCoreApplication::translate("BaseDialogBottomUi", "Online Devices"));
    m_pConfirmBtn->setText(QCoreApplication::translate("BaseDialogBottomUi", "Confirm"));
    m_pCancelBtn->setText(QCoreApplication::translate("BaseDialogBottomUi", "Cancel"));
}

CBaseDialogWithBottom::CBaseDialogWithBottom(QWidget* parent) : CBaseDialog(parent), m_pBottomUi(new BottomUi)
{
    m_pBottomUi->setupUi(this);
    // If no grid with that name is found, the bottom frame stays at its fixed spot in the dialog
    // instead of taking row 2 under the content.
    if (auto* grid = findChild<QGridLayout*>(QStringLiteral("m_pGridBaseDialog"))) {
        grid->addWidget(m_pBottomUi->m_pBottomFrame, 2, 0, 1, 1);
    }
    QWidget* content = GetSetUpUiWidget();
    // The new name lets style sheets style the content frame differently when a bottom bar is
    // present; polish applies the change.
    content->setObjectName(QStringLiteral("m_pWithBottomFrame"));
    style()->polish(content);
    // The left button starts hidden; SetLeftBtnVisible brings it back.
    m_pBottomUi->m_pLeftBtn->hide();
    connect(m_pBottomUi->m_pConfirmBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pBottomUi->m_pCancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

CBaseDialogWithBottom::~CBaseDialogWithBottom() = default;

QPushButton* CBaseDialogWithBottom::GetLeftBtn() const { return m_pBottomUi->m_pLeftBtn; }

QPushButton* CBaseDialogWithBottom::GetConfirmBtn() const { return m_pBottomUi->m_pConfirmBtn; }

QPushButton* CBaseDialogWithBottom::GetCancelBtn() const { return m_pBottomUi->m_pCancelBtn; }

void CBaseDialogWithBottom::SetLeftBtnVisible(bool visible) { m_pBottomUi->m_pLeftBtn->setVisible(visible); }

void CBaseDialogWithBottom::SetConfirmBtnVisible(bool visible) { m_pBottomUi->m_pConfirmBtn->setVisible(visible); }

void CBaseDialogWithBottom::SetCancelBtnVisible(bool visible) { m_pBottomUi->m_pCancelBtn->setVisible(visible); }

void CBaseDialogWithBottom::SetConfirmBtnText(const QString& text) { m_pBottomUi->m_pConfirmBtn->setText(text); }

void CBaseDialogWithBottom::SetCancelBtnText(const QString& text) { m_pBottomUi->m_pCancelBtn->setText(text); }

void CBaseDialogWithBottom::SetYesAndNoText()
{
    SetConfirmBtnText(tr("Yes"));
    SetCancelBtnText(tr("No"));
}

void CBaseDialogWithBottom::ReConnect(const QObject* sender, const char* signal, const QObject* receiver,
                                      const char* method, Qt::ConnectionType type)
{
    // Every receiver of the signal is dropped, including the accept or reject wired in the
    // constructor, before the single new connection is made. Both the signal and the method use
    // the string-based SIGNAL and SLOT form.
    QObject::disconnect(sender, signal, nullptr, nullptr);
    QObject::connect(sender, signal, receiver, method, type);
}

void CBaseDialogWithBottom::HideBottom()
{
    // Only the bar is hidden; its row stays in the grid with nothing visible in it.
    m_pBottomUi->m_pBottomFrame->hide();
    if (auto* outer = findChild<CWidget*>(QStringLiteral("m_pNoBottomWidget"))) {
        outer->setObjectName(QStringLiteral("m_pNoBottomWidget"));
    }
}

void CBaseDialogWithBottom::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        // Visibility is checked relative to the dialog, so this also works before the dialog is
        // shown. If confirm is hidden, these keys do nothing.
        if (m_pBottomUi->m_pConfirmBtn->isVisibleTo(this)) {
            m_pBottomUi->m_pConfirmBtn->click();
        }
        return;
    default:
        // Other keys go through the base dialog's handling.
        CBaseDialog::keyPressEvent(event);
    }
}

}  // namespace Pellix
