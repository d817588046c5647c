// The installation notice: one frameless, always-on-top window saying that
// installation has finished; its button ends the program. No signals or
// slots of its own, no files, no arguments.
// Thread contract: GUI thread only.
#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

class Orlune : public QWidget {
    Q_OBJECT
public:
    explicit Orlune(QWidget *parent = nullptr);

    // Top-left corner for an available screen area of `available`: the
    // middle, moved 300 left and 100 up, whatever the window's own size.
    static QPoint PositionFor(const QRect &available);

private:
    void SetupUi();

    QLabel *m_pLabel = nullptr;
    QToolButton *m_pConfrim = nullptr;
};
