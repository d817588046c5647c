#pragma once

#include <QLineEdit>

namespace Pellix {

// Search line laid over a search combo box while its list is open. Mouse events
// arrive forwarded from the list below, so positions are shifted by the line's height.
class CComboBoxLine : public QLineEdit {
    Q_OBJECT
public:
    explicit CComboBoxLine(QWidget* parent = nullptr);

    QRect ClearIconRect() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_bPressed = false;
};

}  // namespace Pellix
