// The tip that explains digital zoom when it is turned on; "不再提示" turns
// it off for good in the settings. GUI thread only.
#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class QtDigZoomInTip;
}

class QtDigZoomInTip : public QWidget {
    Q_OBJECT
public:
    explicit QtDigZoomInTip(QWidget *parent = nullptr);
    ~QtDigZoomInTip() override;

private slots:
    void on_pBtnNoTip_clicked();
    void on_pBtnOk_clicked();

private:
    std::unique_ptr<Ui::QtDigZoomInTip> ui;
};
