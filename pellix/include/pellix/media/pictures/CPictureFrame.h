#pragma once

#include "pellix/PellixExport.h"
#include "pellix/media/pictures/CPicBaseLabel.h"

#include <QScopedPointer>

namespace Pellix {

class CCheckBox;
class CPicLabel;

// A large cell of a picture list: thumbnail with a check box on its corner,
// a title beside it and rows of "name value" texts under the title. The
// selected flag follows the check box.
class PELLIX_EXPORT CPictureFrame : public CPicBaseLabel {
    Q_OBJECT
public:
    explicit CPictureFrame(QWidget* parent = nullptr);
    ~CPictureFrame() override;

    void PutPicture(unsigned int serial, QString path) override;
    void SetPicTitle(const QString& title) override;
    // Replaces the rows of an earlier call; missing values read as empty.
    void AddRowTexts(const QStringList& titles, const QStringList& values) override;
    void SetAnimationState(int state) override;

    CPicLabel* GetPicLabel() const;
    CCheckBox* GetCheckBox() const;

Q_SIGNALS:
    void SignalFrameSelected(bool bSelected);

protected Q_SLOTS:
    void OnCheckBoxStateChanged(int iState);
    void OnPicLabelClicked();

private:
    struct Ui;
    QScopedPointer<Ui> ui;
};

}  // namespace Pellix
