/*
 * Holds a 0 to 100 volume slider in a fixed 40 by 144 popup. Dragging the slider sends each
 * position as SigSeekVolume, while releasing sends SigReportVolumeStatus later through the event
 * queue. SetValue sets the slider from outside without sending anything, and hiding sends SigHide.
 */
#include "CVolumeDlg.h"

#include "ui_Volume.h"

#include <QEvent>
#include <QWheelEvent>

CVolumeDlg::CVolumeDlg(QWidget *parent) : QWidget(parent), ui(new Ui::Volume)
{
    ui->setupUi(this);
    setAutoFillBackground(true);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setFixedSize(40, 144);

    ui->sBtn_Sdr->setRange(0, 100);
    ui->sBtn_Sdr->setSingleStep(1);
    ui->sBtn_Sdr->installEventFilter(this);

    // Only drag moves are sent; setting the value from code does not emit sliderMoved.
    connect(ui->sBtn_Sdr, &QSlider::sliderMoved, this, [this](int value) { setLineEditValue(value); });
    // The status goes out after the slider's release handling has returned,
    // so a click's new volume is applied before the main window reports it.
    connect(
        ui->sBtn_Sdr, &QSlider::sliderReleased, this, [this] { emit SigReportVolumeStatus(); }, Qt::QueuedConnection);
}

CVolumeDlg::~CVolumeDlg() = default;

void CVolumeDlg::SetValue(int value)
{
    // Blocked so an outside update does not come back as a user change.
    const QSignalBlocker blocker(ui->sBtn_Sdr);
    ui->sBtn_Sdr->setValue(value);
    m_volume = value;
}

void CVolumeDlg::setLineEditValue(int ivalue)
{
    m_volume = ivalue;
    emit SigSeekVolume(ivalue);
}

bool CVolumeDlg::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate)
        hide();
    return QWidget::event(event);
}

bool CVolumeDlg::eventFilter(QObject *watched, QEvent *event)
{
    return QWidget::eventFilter(watched, event);
}

void CVolumeDlg::wheelEvent(QWheelEvent *event)
{
    // Ignored, so the wheel event goes on to the parent widget and the slider is not moved by the
    // wheel on the pop-up itself.
    event->ignore();
}

void CVolumeDlg::resizeEvent(QResizeEvent *event)
{
    setAutoFillBackground(true);
    QWidget::resizeEvent(event);
}

void CVolumeDlg::showEvent(QShowEvent *event)
{
    setAttribute(Qt::WA_Mapped);
    QWidget::showEvent(event);
}

void CVolumeDlg::hideEvent(QHideEvent *event)
{
    // Emitted on every hide, including the one on lost activation.
    emit SigHide();
    QWidget::hideEvent(event);
}
