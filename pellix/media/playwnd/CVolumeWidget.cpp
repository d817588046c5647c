/*
 * Implements the volume pop-up: a fixed 27 × 128 Qt::Popup frame with a vertical slider above a
 * sound button. OpenSound and CloseSound act only when the state differs; they then update the
 * button icon and the slider's enabled state and emit SignalSoundOpened. Slider changes are
 * forwarded as SignalVolumeValueChanged. A button click only emits SignalSoundBtnClicked and
 * leaves the state to the owner.
 */
#include "CVolumeWidget.h"

#include "pellix/foundation/Utility.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace Pellix {

namespace {

const int kSliderMaximum = 65535;
const QSize kPopupSize(27, 128);
const QSize kSoundButtonSize(22, 22);
const int kCornerRadius = 2;

}  // namespace

CVolumeWidget::CVolumeWidget(QWidget* parent) : QFrame(parent, Qt::Popup)
{
    SetupUi();
    // Makes this top-level pop-up inherit font, palette and locale from its parent.
    setAttribute(Qt::WA_WindowPropagation);
    // Replaces the 80 × 151 size that SetupUi sets.
    setFixedSize(kPopupSize);
    connect(m_pVolumeSlider, &CSlider::valueChanged, this, &CVolumeWidget::SignalVolumeValueChanged);
    connect(m_pVolumnBtn, &CIconToolButton::clicked, this, &CVolumeWidget::SignalSoundBtnClicked);
}

CVolumeWidget::~CVolumeWidget() = default;

void CVolumeWidget::SetupUi()
{
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("CVolumeWidgetUi"));
    }
    resize(80, 151);
    setWindowTitle(QStringLiteral("Form"));
    m_pGridLayout = new QGridLayout(this);
    m_pGridLayout->setObjectName(QStringLiteral("gridLayout"));
    m_pGridLayout->setHorizontalSpacing(0);
    m_pGridLayout->setVerticalSpacing(4);
    m_pGridLayout->setContentsMargins(2, 7, 0, 2);
    m_pVolumeSlider = new CSlider(this);
    m_pVolumeSlider->setObjectName(QStringLiteral("m_pVolumeSlider"));
    // Disabled to match the initial sound-off state; RefreshIcons keeps the slider in step with
    // the state afterwards.
    m_pVolumeSlider->setEnabled(false);
    // Range 0 to 65535 until OnVolumeRangeChanged sets another.
    m_pVolumeSlider->setMaximum(kSliderMaximum);
    m_pVolumeSlider->setOrientation(Qt::Vertical);
    m_pGridLayout->addWidget(m_pVolumeSlider, 0, 0);
    m_pVolumnBtn = new CIconToolButton(this);
    m_pVolumnBtn->setObjectName(QStringLiteral("m_pVolumnBtn"));
    m_pVolumnBtn->setMaximumSize(kSoundButtonSize);
    m_pVolumnBtn->setIconSize(kSoundButtonSize);
    m_pVolumnBtn->setStyleSheet(QStringLiteral(
        "#m_pVolumnBtn\n{\n\tborder-image: url(:/Tarvix/Toolbar/Images/Public/Control/Toolbar/Back.png);\n}"));
    m_pGridLayout->addWidget(m_pVolumnBtn, 1, 0);
}

void CVolumeWidget::OpenSound()
{
    // A repeated call is a no-op, so the signal fires once per real change.
    if (m_bSoundOpened) {
        return;
    }
    m_bSoundOpened = true;
    RefreshIcons();
    emit SignalSoundOpened(true);
}

void CVolumeWidget::CloseSound()
{
    if (!m_bSoundOpened) {
        return;
    }
    m_bSoundOpened = false;
    RefreshIcons();
    emit SignalSoundOpened(false);
}

void CVolumeWidget::RefreshIcons()
{
    m_pVolumnBtn->setIcon(m_bSoundOpened ? m_iconOpen : m_iconClose);
    m_pVolumeSlider->setEnabled(m_bSoundOpened);
}

// Unlike OnVolumeValueChanged, this lets valueChanged through, so SignalVolumeValueChanged fires
// when the value changes.
void CVolumeWidget::SetVolumeValue(int value) { m_pVolumeSlider->setValue(value); }
int CVolumeWidget::GetVolumeValue() const { return m_pVolumeSlider->value(); }
QIcon CVolumeWidget::GetSoundBtnIcon() const { return m_pVolumnBtn->icon(); }

void CVolumeWidget::SetOpenSoundIcon(const QIcon& icon)
{
    m_iconOpen = icon;
    RefreshIcons();
}

void CVolumeWidget::SetCloseSoundIcon(const QIcon& icon)
{
    m_iconClose = icon;
    RefreshIcons();
}

void CVolumeWidget::OnVolumeValueChanged(int iValue)
{
    // Blocks the slider's signals, so a value pushed in from outside is not echoed back as
    // SignalVolumeValueChanged.
    const QSignalBlocker blocker(m_pVolumeSlider);
    m_pVolumeSlider->setValue(iValue);
}

void CVolumeWidget::OnVolumeRangeChanged(int iMin, int iMax) { m_pVolumeSlider->setRange(iMin, iMax); }

void CVolumeWidget::mousePressEvent(QMouseEvent* event)
{
    // The press that closes the pop-up over its button must not reach the
    // button, which would open the pop-up again.
    QWidget* owner = parentWidget();
    if (owner != nullptr && QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size()).contains(event->globalPos())) {
        setAttribute(Qt::WA_NoMouseReplay);
    }
    QFrame::mousePressEvent(event);
}

void CVolumeWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Clips the window to the rounded region of radius 2 for its current rect, on every resize.
    setMask(RoundedRect(rect(), kCornerRadius));
}

}  // namespace Pellix
