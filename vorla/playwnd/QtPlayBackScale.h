// The pop-up of playback speeds, 1/16x to 16x; a pick emits the level (the
// power of two of the speed) and closes it. GUI thread only.
#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class QtPlayBackScale;
}

class QtPlayBackScale : public QWidget {
    Q_OBJECT
public:
    explicit QtPlayBackScale(QWidget *parent = nullptr);
    ~QtPlayBackScale() override;

signals:
    void sigChangePlayBackScaleBtns(int level);

public slots:
    void SlotChangePlayBackScaleBtns();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::QtPlayBackScale> ui;
};
