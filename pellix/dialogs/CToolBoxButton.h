#pragma once

#include <QAbstractButton>

namespace Pellix {

// Title button of a custom tool box item, drawn by the style as a tool-box tab.
class CToolBoxButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CToolBoxButton(QWidget* parent);

    void SetSelected(bool selected);
    bool IsSelected() const { return m_bSelected; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_bSelected = false;
};

}  // namespace Pellix
