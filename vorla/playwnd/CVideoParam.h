// The picture-parameter pop-up: brightness, contrast and saturation from 0
// to 100, each a slider and a spin box, and a restore to 60. Every user
// change goes out as the whole record. GUI thread only.
#pragma once

#include "stVideoParam.h"

#include <QWidget>

#include <memory>

class QSlider;
class QSpinBox;

namespace Ui {
class CVideoParam;
}

class CVideoParam : public QWidget {
    Q_OBJECT
public:
    explicit CVideoParam(QWidget *parent = nullptr);
    ~CVideoParam() override;

    // Fills the pop-up from the page: reports nothing and makes no pick.
    void SetParam(stVideoParam param);
    stVideoParam Param() const { return m_param; }

signals:
    void SigVideoParam(stVideoParam stParam);

public slots:
    void SlotSpinBox_bright(int value);
    void SlotSpinBox_ratio(int value);
    void SlotSpinBox_saturation(int value);
    void SlotSlider_bright();
    void SlotSlider_ratio();
    void SlotSlider_saturation();
    void SlotDefaultParam();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    enum Component { kBrightness, kContrast, kSaturation, kComponents };
    struct Parts {
        QSlider *slider;
        QSpinBox *spin;
        int pickId;
        int stVideoParam::*field;
    };

    void SpinChanged(Component c, int value);
    void SliderReleased(Component c);

    std::unique_ptr<Ui::CVideoParam> ui;
    int m_applied[kComponents] = {0, 0, 0};
    bool m_picked[kComponents] = {false, false, false};
    stVideoParam m_param;
    Parts m_parts[kComponents];
};
