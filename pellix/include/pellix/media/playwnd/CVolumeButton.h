#pragma once

#include "pellix/PellixExport.h"

#include <QIcon>
#include <QToolButton>

namespace Pellix {

class CVolumeWidget;

// Tool button for a play window's sound: a press opens a pop-up with a volume
// slider above a sound on/off button. The pop-up owns the state; switching
// sound is a request to the host (SignalSoundOpened with the wished state),
// which answers with OpenSound or CloseSound. GUI thread.
class PELLIX_EXPORT CVolumeButton : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(QIcon m_iconOpen READ GetOpenSoundIcon WRITE SetOpenSoundIcon)
    Q_PROPERTY(QIcon m_iconClose READ GetCloseSoundIcon WRITE SetCloseSoundIcon)
public:
    explicit CVolumeButton(QWidget* parent = nullptr);
    ~CVolumeButton() override;

    void SetVolumeValue(int value);
    int GetVolumeValue() const;
    void OpenSound();
    void CloseSound();
    bool IsSoundOpened() const;
    void SetOpenSoundIcon(const QIcon& icon);
    QIcon GetOpenSoundIcon();
    void SetCloseSoundIcon(const QIcon& icon);
    QIcon GetCloseSoundIcon();
    void PopupVolumeWidget();

    // For tests and style checks: the pop-up.
    QWidget* GetVolumeWidget() const;

Q_SIGNALS:
    void SignalVolumeValueChanged(int iValue);
    void SignalSoundOpened(bool bOpened);

private Q_SLOTS:
    void OnSoundOpenedChanged(bool opened);
    void OnSoundBtnClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    CVolumeWidget* m_pVolumeWidget;
    QIcon m_iconOpen;
    QIcon m_iconClose;
};

}  // namespace Pellix
