/*
 * A tool button that opens a CVolumeWidget pop-up above itself when pressed and relays that
 * widget's signals. The sound state lives in the widget, and the button mirrors it in its icon:
 * its own open or close icon when set, otherwise the widget's sound button icon. Clicking the
 * pop-up's sound button does not switch the sound. It emits SignalSoundOpened with the opposite
 * state as a request, and the same signal is emitted again when the widget's state really changes.
 */
#include "pellix/media/playwnd/CVolumeButton.h"

#include "CVolumeWidget.h"
#include "pellix/foundation/Utility.h"

namespace Pellix {

CVolumeButton::CVolumeButton(QWidget* parent) : QToolButton(parent), m_pVolumeWidget(new CVolumeWidget(this))
{
    // Sets the icon for the initial state before any signal can arrive.
    OnSoundOpenedChanged(m_pVolumeWidget->IsSoundOpened());
    connect(m_pVolumeWidget, &CVolumeWidget::SignalVolumeValueChanged, this, &CVolumeButton::SignalVolumeValueChanged);
    connect(m_pVolumeWidget, &CVolumeWidget::SignalSoundBtnClicked, this, &CVolumeButton::OnSoundBtnClicked);
    connect(m_pVolumeWidget, &CVolumeWidget::SignalSoundOpened, this, &CVolumeButton::OnSoundOpenedChanged);
    connect(m_pVolumeWidget, &CVolumeWidget::SignalSoundOpened, this, &CVolumeButton::SignalSoundOpened);
}

CVolumeButton::~CVolumeButton() = default;

void CVolumeButton::SetVolumeValue(int value) { m_pVolumeWidget->SetVolumeValue(value); }
int CVolumeButton::GetVolumeValue() const { return m_pVolumeWidget->GetVolumeValue(); }
void CVolumeButton::OpenSound() { m_pVolumeWidget->OpenSound(); }
void CVolumeButton::CloseSound() { m_pVolumeWidget->CloseSound(); }
bool CVolumeButton::IsSoundOpened() const { return m_pVolumeWidget->IsSoundOpened(); }
QWidget* CVolumeButton::GetVolumeWidget() const { return m_pVolumeWidget; }

// Icons set here stay on this button and do not reach the pop-up.
void CVolumeButton::SetOpenSoundIcon(const QIcon& icon)
{
    m_iconOpen = icon;
    OnSoundOpenedChanged(IsSoundOpened());
}

QIcon CVolumeButton::GetOpenSoundIcon() { return m_iconOpen; }

void CVolumeButton::SetCloseSoundIcon(const QIcon& icon)
{
    m_iconClose = icon;
    OnSoundOpenedChanged(IsSoundOpened());
}

QIcon CVolumeButton::GetCloseSoundIcon() { return m_iconClose; }

void CVolumeButton::OnSoundOpenedChanged(bool opened)
{
    if (m_pVolumeWidget == nullptr) {
        return;
    }
    QIcon icon = m_pVolumeWidget->GetSoundBtnIcon();
    if (opened && !m_iconOpen.isNull()) {
        icon = m_iconOpen;
    } else if (!opened && !m_iconClose.isNull()) {
        icon = m_iconClose;
    }
    setIcon(icon);
}

void CVolumeButton::OnSoundBtnClicked() { emit SignalSoundOpened(!IsSoundOpened()); }

void CVolumeButton::PopupVolumeWidget()
{
    // Centres the pop-up horizontally over the button, with its bottom edge just above the
    // button's top. The position from GetAvailableGeometry is used only if it differs.
    const QPoint candidate = mapToGlobal(QPoint((width() - m_pVolumeWidget->width()) / 2, -m_pVolumeWidget->height()));
    const QRect wanted(candidate, m_pVolumeWidget->size());
    const QRect moved = GetAvailableGeometry(wanted, this);
    m_pVolumeWidget->move(moved.topLeft() != wanted.topLeft() ? moved.topLeft() : candidate);
    m_pVolumeWidget->show();
}

void CVolumeButton::mousePressEvent(QMouseEvent* event)
{
    QToolButton::mousePressEvent(event);
    // The pop-up takes the release: the button must not stay pressed.
    setDown(false);
    PopupVolumeWidget();
}

void CVolumeButton::hideEvent(QHideEvent* event)
{
    m_pVolumeWidget->hide();
    QToolButton::hideEvent(event);
}

}  // namespace Pellix
