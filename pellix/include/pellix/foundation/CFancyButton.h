#pragma once

#include "pellix/PellixExport.h"

#include <QPushButton>

class QHBoxLayout;
class QToolButton;

namespace Pellix {

// Push button holding a row of small borderless tool buttons.
class PELLIX_EXPORT CFancyButton : public QPushButton {
    Q_OBJECT
public:
    // 0 puts the buttons at the right end, any other value at the left end.
    enum AlignDirection { AlignRightEnd = 0, AlignLeftEnd = 1 };

    explicit CFancyButton(QWidget* parent = nullptr);
    ~CFancyButton() override;

    QToolButton* AddButton(const QString& text, const QIcon& icon);
    void SetAlignDirectin(const AlignDirection& direction);

private:
    QHBoxLayout* m_pLayout = nullptr;
};

}  // namespace Pellix
