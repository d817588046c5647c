#pragma once

// The volume button's pop-up (internal to the toolkit).

#include "pellix/foundation/CSlider.h"
#include "pellix/foundation/CToolPushButton.h"

#include <QFrame>
#include <QIcon>

class QGridLayout;

namespace Pellix {

// A pop-up window with a vertical volume slider above a sound on/off button.
// It owns the sound state; the slider is enabled exactly while sound is on.
class CVolumeWidget : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QIcon m_iconOpen READ GetOpenSoundIcon WRITE SetOpenSoundIcon)
    Q_PROPERTY(QIcon m_iconClose READ GetCloseSoundIcon WRITE SetCloseSoundIcon)
public:
    explicit CVolumeWidget(QWidget* parent);
    ~CVolumeWidget() override;

    void OpenSound();
    void CloseSound();
    bool IsSoundOpened() const { return m_bSoundOpened; }
    void SetVolumeValue(int value);
    int GetVolumeValue() const;
    QIcon GetSoundBtnIcon() const;
    void SetOpenSoundIcon(const QIcon& icon);
    QIcon GetOpenSoundIcon() const { return m_iconOpen; }
    void SetCloseSoundIcon(const QIcon& icon);
    QIcon GetCloseSoundIcon() const { return m_iconClose; }

    CSlider* GetSlider() const { return m_pVolumeSlider; }
    CIconToolButton* GetSoundButton() const { return m_pVolumnBtn; }

Q_SIGNALS:
    void SignalVolumeValueChanged(int iValue);
    void SignalSoundOpened(bool bOpened);
    void SignalSoundBtnClicked();

public Q_SLOTS:
    void OnVolumeValueChanged(int iValue);
    void OnVolumeRangeChanged(int iMin, int iMax);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetupUi();
    void RefreshIcons();

    QGridLayout* m_pGridLayout = nullptr;
    CSlider* m_pVolumeSlider = nullptr;
    CIconToolButton* m_pVolumnBtn = nullptr;
    bool m_bSoundOpened = false;
    QIcon m_iconOpen;
    QIcon m_iconClose;
};

}  // namespace Pellix
