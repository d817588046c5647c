/*
 * Base picture frame that stores a picture's serial number, path, selection flag and tip text, and
 * picks an animation frame image. Setters only record state, apart from the animation, which loads
 * its frame and repaints. The title and row-text hooks do nothing here.
 */
#include "pellix/media/pictures/CPicBaseLabel.h"

namespace Pellix {

CPicBaseLabel::CPicBaseLabel(QWidget* parent) : QFrame(parent) {}

CPicBaseLabel::~CPicBaseLabel() = default;

void CPicBaseLabel::PutPicture(unsigned int serial, QString path)
{
    m_uiLsh = serial;
    m_strPath = path;
}

void CPicBaseLabel::SetSelected(bool selected) { m_bSelected = selected; }

bool CPicBaseLabel::IsSelected() const { return m_bSelected; }

void CPicBaseLabel::SetTips(const QString& tips) { m_strTips = tips; }

unsigned int CPicBaseLabel::GetPicLsh() const { return m_uiLsh; }

QString CPicBaseLabel::GetPicPath() const { return m_strPath; }

// 0 stops the animation. A positive state selects frame 8 - state % 8, in 1..8: state 3 gives
// frame 5 and state 8 gives frame 8. The image is reloaded only while animating.
void CPicBaseLabel::SetAnimationState(int state)
{
    m_bAnimating = state != 0;
    if (m_bAnimating) {
        m_iFrame = 8 - state % 8;
        m_pixAnimation.load(
            QStringLiteral(":/Tarvix/Pictrue/Images/Public/Control/Pictrue/Animation%1.png").arg(m_iFrame));
    }
    update();
}

// This hook and the one below ignore their arguments.
void CPicBaseLabel::SetPicTitle(const QString&) {}

void CPicBaseLabel::AddRowTexts(const QStringList&, const QStringList&) {}

}  // namespace Pellix
