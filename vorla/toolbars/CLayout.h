// The pop-up in which the user picks how many play windows the grid shows:
// fifteen layout kinds as image buttons in three rows. A pick emits the kind
// (1 to 15) and closes the pop-up. In playback mode only the first row's 1-,
// 4- and 9-window buttons are offered. A top-level Qt::Popup without parent;
// the owning tool bar places it. GUI thread only.
#pragma once

#include <QWidget>

#include <map>
#include <memory>

class QToolButton;

namespace Ui {
class Layout;
}

class CLayout : public QWidget {
    Q_OBJECT
public:
    // Heights by mode: the playback height cuts off the rows below the first.
    static constexpr int kPreviewHeight = 150;
    static constexpr int kPlaybackHeight = 52;

    CLayout();
    ~CLayout() override;

    // Takes effect at the next ShowPopup.
    void SetPlaybackMode(bool playback);
    bool IsPlaybackMode() const { return m_bPlayback; }
    // Fixes the height by mode, then shows or hides the pop-up.
    void ShowPopup(bool show);
    // Both sizes negative: moves to (x, y); otherwise sets the geometry, a
    // negative size keeping the current one.
    void SetPopupGeometry(int x, int y, int width, int height);

signals:
    void SigSetLayout(int iType);

public slots:
    void SlotSetLayout();

protected:
    bool event(QEvent *event) override;

private:
    void InitButtons();
    // The usage event of a layout kind in the current mode, 0 for none.
    int PickId(int kind) const;

    std::unique_ptr<Ui::Layout> ui;
    std::map<QObject *, int> m_buttons;
    bool m_bPlayback = false;
};
