// The main window's central widget: holds the play area (grid, then the tool
// bar of live view, or the time line and the playback tool bar). Full screen
// makes it a top-level window of its own; Escape brings it back.
#pragma once

#include <QWidget>

class MainWidget : public QWidget {
    Q_OBJECT
public:
    explicit MainWidget(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
};
