/*
 * Shows a frameless box with a text, an icon and either one button or two, and stores a type and a
 * data string that the caller reads back later. ShowConfirm fills the form and shows the box
 * without modality only for types from TypeNotice to TypeExit. It returns -1 without waiting for
 * an answer. The OK and cancel buttons first close the dialog through accept or reject, then emit
 * sigOk or sigCancel.
 */
#include "download/ui/ConfirmDialog.h"

#include "download/ui/CSkinHelper.h"

#include <QGraphicsDropShadowEffect>

ConfirmDialog::ConfirmDialog(QWidget *parent) : QDialog(parent, Qt::WindowFlags())
{
    ui.setupUi(this);
    // A plain frameless top-level window; with a compositor the translucent
    // margins around widget_2 show its shadow, without one a thin frame
    // edges the white dialog instead.
    setWindowFlags(Qt::FramelessWindowHint);
    if (CSkinHelper::instance()->CompositorRunning()) {
        setAttribute(Qt::WA_TranslucentBackground);
        auto *shadow = new QGraphicsDropShadowEffect(ui.widget_2);
        shadow->setOffset(0, 0);
        shadow->setColor(Qt::gray);
        shadow->setBlurRadius(20);
        ui.widget_2->setGraphicsEffect(shadow);
    } else {
        ui.gridLayout->setContentsMargins(1, 1, 1, 1);
        setStyleSheet(QStringLiteral("#ConfirmDialog{background-color: #FFFFFF; border: 1px solid #DCDFE6;}"));
    }
    connect(ui.OkBtn, &QPushButton::clicked, this, &ConfirmDialog::OnOK);
    connect(ui.canelBtn, &QPushButton::clicked, this, &ConfirmDialog::OnCanel);
}

int ConfirmDialog::ShowConfirm(CONFIRM_INFO info)
{
    ui.label_Text->setText(info.strText);
    SetQuestionMode(info.bQuestion);
    m_nType = info.nType;
    m_strData = info.strData;
    // Other types only store the text, mode, type and data; the dialog is not shown, and its
    // visibility stays as it was.
    if (m_nType >= TypeNotice && m_nType <= TypeExit) {
        setModal(false);
        show();
    }
    return -1;
}

void ConfirmDialog::SetQuestionMode(bool question)
{
    // Question mode shows OK next to a cancel caption; notice mode hides OK and the other button
    // reads as close.
    ui.OkBtn->setVisible(question);
    ui.canelBtn->setText(question ? QStringLiteral("取消") : QStringLiteral("关闭"));
    ui.label->setPixmap(QPixmap(question ? QStringLiteral(":/Downloader/Resources/icon_question.png")
                                         : QStringLiteral(":/Downloader/Resources/icon_info.png")));
}

void ConfirmDialog::OnOK()
{
    // The dialog is hidden before the signal, so slots already see it closed.
    QDialog::accept();
    emit sigOk();
}

void ConfirmDialog::OnCanel()
{
    // Escape closes the dialog through QDialog's own reject without passing here, so no sigCancel
    // is emitted.
    QDialog::reject();
    emit sigCancel();
}
