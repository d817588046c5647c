/*
 * A frameless pop-up that stays on top of other windows. OK only hides it, while the other button
 * first stores a value in the shared config through SettingRefusalAt and then hides it.
 */
#include "QtDigZoomInTip.h"

#include "CPublicConfig.h"
#include "ShowPopupTip.h"
#include "ui_QtDigZoomInTip.h"

QtDigZoomInTip::QtDigZoomInTip(QWidget *parent) : QWidget(parent), ui(new Ui::QtDigZoomInTip)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
}

QtDigZoomInTip::~QtDigZoomInTip() = default;

void QtDigZoomInTip::on_pBtnNoTip_clicked()
{
    // Hidden by then: a refusal is said where it stood.
    CPublicConfig::GetInstance()->SetDigZoomInTip(SettingRefusalAt(this));
    hide();
}

void QtDigZoomInTip::on_pBtnOk_clicked()
{
    hide();
}
