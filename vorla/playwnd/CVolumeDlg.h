// The volume pop-up above a play window's sound button: a vertical click
// slider from 0 to 100. GUI thread only.
#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class Volume;
}

class CVolumeDlg : public QWidget {
    Q_OBJECT
public:
    explicit CVolumeDlg(QWidget *parent = nullptr);
    ~CVolumeDlg() override;

    // Moves the slider without reporting anything.
    void SetValue(int value);
    int Value() const { return m_volume; }

signals:
    void SigSeekVolume(int iValue);
    void SigReportVolumeStatus();
    void SigHide();

public slots:
    void setLineEditValue(int ivalue);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    std::unique_ptr<Ui::Volume> ui;
    int m_volume = 0;
};
