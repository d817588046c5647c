/*
 * Adds a bottom bar to CBaseDialog's body, holding a default confirm button and a cancel button
 * that rejects the dialog, with setters for their text and visibility. The confirm button is
 * connected to nothing here, so each user of the class wires it through GetConfirmBtn. ReConnect
 * replaces a string-based connection instead of adding a second copy.
 */
#include "brantel/CBaseDialogWithBottom.h"

#include "brantel/CPrimaryButton.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Brantel {

CBaseDialogWithBottom::CBaseDialogWithBottom(QWidget *parent)
    : CBaseDialog(parent), m_pBottomBar(new QWidget(this)),
      m_pConfirmBtn(new CPrimaryButton(QStringLiteral("确定"), m_pBottomBar)),
      m_pCancelBtn(new CPushButton(QStringLiteral("取消"), m_pBottomBar))
{
    m_pBottomBar->setObjectName(QStringLiteral("m_pBottomBar"));
    m_pConfirmBtn->setObjectName(QStringLiteral("m_pConfirmBtn"));
    m_pCancelBtn->setObjectName(QStringLiteral("m_pCancelBtn"));
    // The two pointers are cast to their common base so that the braced list has a single element
    // type.
    for (QPushButton *button : {static_cast<QPushButton *>(m_pConfirmBtn), static_cast<QPushButton *>(m_pCancelBtn)})
        button->setMinimumSize(80, 32);
    // As the default button, confirm is the one that Enter presses.
    m_pConfirmBtn->setDefault(true);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QHBoxLayout(m_pBottomBar);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(12);
    // The stretch pushes both buttons to the right edge.
    layout->addStretch(1);
    layout->addWidget(m_pConfirmBtn);
    layout->addWidget(m_pCancelBtn);
    // The bar goes after whatever BodyLayout already holds.
    BodyLayout()->addWidget(m_pBottomBar);
}

void CBaseDialogWithBottom::SetConfirmBtnText(const QString &text)
{
    m_pConfirmBtn->setText(text);
}

void CBaseDialogWithBottom::SetCancelBtnText(const QString &text)
{
    m_pCancelBtn->setText(text);
}

void CBaseDialogWithBottom::SetConfirmBtnVisible(bool visible)
{
    m_pConfirmBtn->setVisible(visible);
}

void CBaseDialogWithBottom::SetCancelBtnVisible(bool visible)
{
    m_pCancelBtn->setVisible(visible);
}

QPushButton *CBaseDialogWithBottom::GetConfirmBtn() const
{
    return m_pConfirmBtn;
}

QPushButton *CBaseDialogWithBottom::GetCancelBtn() const
{
    return m_pCancelBtn;
}

// Returns false, and changes nothing, when any argument is null.
bool CBaseDialogWithBottom::ReConnect(const QObject *sender, const char *signal, const QObject *receiver,
                                      const char *method, Qt::ConnectionType type)
{
    if (!sender || !signal || !receiver || !method)
        return false;
    // Dropping the old link first means repeated calls leave one connection, not a growing pile of
    // duplicates.
    QObject::disconnect(sender, signal, receiver, method);
    // The returned connection converts to true only when connect succeeded.
    return bool(QObject::connect(sender, signal, receiver, method, type));
}

} // namespace Brantel
