/*
 * A modal message box with an icon, wrapping text and the inherited bottom buttons. The mode sets
 * both the icon and the buttons: information and warning show confirm only, and question shows
 * confirm and cancel. Confirm accepts the dialog, and cancel rejects it through the base class.
 */
#include "brantel/CModalTipDialog.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace Brantel {

namespace {
// Any value other than info or warning gets the question icon.
QString IconPath(int model)
{
    switch (model) {
    case CModalTipDialog::ModelInfo:
        return QStringLiteral(":/brantel/image/tip-info.svg");
    case CModalTipDialog::ModelWarning:
        return QStringLiteral(":/brantel/image/tip-warning.svg");
    default:
        return QStringLiteral(":/brantel/image/tip-question.svg");
    }
}
} // namespace

// The labels start under the set-up widget and are moved into the content row below, which is the
// widget SetContentWnd receives.
CModalTipDialog::CModalTipDialog(QWidget *parent)
    : CBaseDialogWithBottom(parent), m_pIconLabel(new QLabel(GetSetUpUiWidget())),
      m_pContentLabel(new QLabel(GetSetUpUiWidget()))
{
    setModal(true);
    SetTitle(QStringLiteral("提示"));
    m_pIconLabel->setObjectName(QStringLiteral("m_pIconLabel"));
    m_pIconLabel->setFixedSize(24, 24);
    m_pContentLabel->setObjectName(QStringLiteral("m_pContentLabel"));
    m_pContentLabel->setWordWrap(true);
    m_pContentLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto *content = new QWidget(GetSetUpUiWidget());
    auto *layout = new QHBoxLayout(content);
    layout->setContentsMargins(24, 8, 24, 8);
    layout->setSpacing(12);
    m_pIconLabel->setParent(content);
    m_pContentLabel->setParent(content);
    layout->addWidget(m_pIconLabel, 0, Qt::AlignTop);
    // Stretch 1 lets the text take the row's width, and AlignTop keeps the icon level with the
    // first line.
    layout->addWidget(m_pContentLabel, 1);
    SetContentWnd(content);

    connect(GetConfirmBtn(), &QPushButton::clicked, this, &QDialog::accept);
    // Question mode is the default, so a new dialog shows both buttons.
    setDialogModel(ModelQuestion);
}

void CModalTipDialog::setContentText(const QString &text)
{
    m_pContentLabel->setText(text);
}

QString CModalTipDialog::ContentText() const
{
    return m_pContentLabel->text();
}

void CModalTipDialog::setDialogModel(int model)
{
    // Unknown values are stored as question, which keeps m_model, the icon and the buttons in
    // step.
    if (model != ModelInfo && model != ModelWarning)
        model = ModelQuestion;
    m_model = model;
    m_pIconLabel->setPixmap(QIcon(IconPath(model)).pixmap(24, 24));
    // Only a question needs a way to say no; info and warning keep confirm alone.
    SetCancelBtnVisible(model == ModelQuestion);
}

} // namespace Brantel
