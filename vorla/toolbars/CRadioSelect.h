// The pop-up list of how video fills its play windows: 4:3, 16:9, the
// picture's native ratio or stretched to the window. A pick emits the ratio
// (1 stretch, 2 4:3, 3 16:9, 4 native) and closes the list. A top-level
// Qt::Popup; the owning tool bar places and shows it. GUI thread only; the
// clicks reach the slot through the event loop.
#pragma once

#include <QWidget>

#include <map>
#include <memory>

namespace Ui {
class CRadioSelect;
}

class CRadioSelect : public QWidget {
    Q_OBJECT
public:
    explicit CRadioSelect(QWidget *parent = nullptr);
    ~CRadioSelect() override;

signals:
    void sigChangeChannelRatioBtns(int level);

public slots:
    void SlotChangeChannelRatioBtns();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void InitButtons();

    std::map<QObject *, int> m_buttons;
    std::unique_ptr<Ui::CRadioSelect> ui;
};
