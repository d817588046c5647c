/*
 * Keeps brightness, contrast and saturation in a slider and a spin box each, tied together through
 * the m_parts table. Every change ends in a spin box, and SpinChanged pushes it to the slider, the
 * stored record and SigVideoParam. Slider releases and clicks on the slider track both reach
 * SpinChanged through the spin box. SetParam fills the widgets with signals blocked, and showEvent
 * resets the once-per-showing usage picks.
 */
#include "CVideoParam.h"

#include "CPickMgr.h"
#include "ui_CVideoParam.h"

#include <QMouseEvent>

namespace {

constexpr int kDefaultValue = 60;
constexpr int kRestorePick = 13;

} // namespace

CVideoParam::CVideoParam(QWidget *parent) : QWidget(parent), ui(new Ui::CVideoParam)
{
    qRegisterMetaType<stVideoParam>("stVideoParam");
    ui->setupUi(this);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    // Each entry holds the slider, the spin box, the pick id and the record field it writes,
    // through a pointer to member.
    m_parts[kBrightness] = {ui->horizontalSlider, ui->spinBox_brightness, 10, &stVideoParam::brightness};
    m_parts[kContrast] = {ui->horizontalSlider_2, ui->spinBox_ratio, 11, &stVideoParam::contrast};
    m_parts[kSaturation] = {ui->horizontalSlider_3, ui->spinBox_saturation, 12, &stVideoParam::saturation};

    connect(ui->spinBox_brightness, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &CVideoParam::SlotSpinBox_bright);
    connect(ui->spinBox_ratio, QOverload<int>::of(&QSpinBox::valueChanged), this, &CVideoParam::SlotSpinBox_ratio);
    connect(ui->spinBox_saturation, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &CVideoParam::SlotSpinBox_saturation);
    connect(ui->horizontalSlider, &QSlider::sliderReleased, this, &CVideoParam::SlotSlider_bright);
    connect(ui->horizontalSlider_2, &QSlider::sliderReleased, this, &CVideoParam::SlotSlider_ratio);
    connect(ui->horizontalSlider_3, &QSlider::sliderReleased, this, &CVideoParam::SlotSlider_saturation);
    connect(ui->tBtn_DefaultParam, &QToolButton::clicked, this, &CVideoParam::SlotDefaultParam);
    for (const Parts &p : m_parts)
        p.slider->installEventFilter(this);
}

CVideoParam::~CVideoParam() = default;

// The m_applied check ends the loop: SliderReleased and the event filter set the spin box, which
// calls back here, and a value already applied is dropped. Only the slider's release is connected,
// so setting the slider here does not call back.
void CVideoParam::SpinChanged(Component c, int value)
{
    if (value == m_applied[c])
        return;
    m_parts[c].slider->setValue(value);
    m_applied[c] = value;
    m_param.*(m_parts[c].field) = value;
    emit SigVideoParam(m_param);
    // One pick per component for each time the pop-up is shown; showEvent clears the flags.
    if (!m_picked[c]) {
        CPickMgr::GetInstance()->AddPick(m_parts[c].pickId);
        m_picked[c] = true;
    }
}

void CVideoParam::SliderReleased(Component c)
{
    const int value = m_parts[c].slider->value();
    if (value != m_applied[c])
        m_parts[c].spin->setValue(value);
}

void CVideoParam::SlotSpinBox_bright(int value)
{
    SpinChanged(kBrightness, value);
}
void CVideoParam::SlotSpinBox_ratio(int value)
{
    SpinChanged(kContrast, value);
}
void CVideoParam::SlotSpinBox_saturation(int value)
{
    SpinChanged(kSaturation, value);
}
void CVideoParam::SlotSlider_bright()
{
    SliderReleased(kBrightness);
}
void CVideoParam::SlotSlider_ratio()
{
    SliderReleased(kContrast);
}
void CVideoParam::SlotSlider_saturation()
{
    SliderReleased(kSaturation);
}

// Each spin box that changes goes through SpinChanged and emits once. The whole record at 60 then
// goes out one final time with the restore pick.
void CVideoParam::SlotDefaultParam()
{
    for (const Parts &p : m_parts)
        p.spin->setValue(kDefaultValue);
    for (const Parts &p : m_parts)
        p.slider->setValue(kDefaultValue);
    m_param.brightness = kDefaultValue;
    m_param.contrast = kDefaultValue;
    m_param.saturation = kDefaultValue;
    emit SigVideoParam(m_param);
    CPickMgr::GetInstance()->AddPick(kRestorePick);
}

void CVideoParam::SetParam(stVideoParam param)
{
    // Record first, widgets silent: a fill from the page is no user change,
    // and a half-updated record would be sent to the camera.
    m_param = param;
    for (int c = 0; c < kComponents; ++c) {
        const Parts &p = m_parts[c];
        const QSignalBlocker spinBlock(p.spin);
        const QSignalBlocker sliderBlock(p.slider);
        p.spin->setValue(param.*(p.field));
        p.slider->setValue(param.*(p.field));
        // Read back from the spin box, so m_applied holds the value the box accepted.
        m_applied[c] = p.spin->value();
    }
    repaint();
}

bool CVideoParam::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        for (const Parts &p : m_parts) {
            // Skips a zero-width slider so the division below cannot be by zero.
            if (watched != p.slider || mouse->button() != Qt::LeftButton || p.slider->width() <= 0)
                continue;
            // Jumps to the clicked spot in proportion to the track: range 0 to 100, width 200,
            // click at x = 50 gives 25.
            const int value = int(p.slider->minimum() + double(p.slider->maximum() - p.slider->minimum()) *
                                                            (double(mouse->pos().x()) / p.slider->width()));
            if (value != p.slider->sliderPosition()) {
                p.slider->setValue(value);
                p.spin->setValue(value);
            }
        }
    }
    // The press is passed on, so the slider still handles it normally.
    return QWidget::eventFilter(watched, event);
}

void CVideoParam::showEvent(QShowEvent *event)
{
    for (bool &picked : m_picked)
        picked = false;
    setAttribute(Qt::WA_Mapped);
    QWidget::showEvent(event);
}
