// One choice of a CSelectionWidget: a checkable, auto-exclusive toolkit push
// button drawn by the style sheet.
#pragma once

#include "pellix/foundation/CPushButton.h"

class CSelectButton : public Pellix::CPushButton {
    Q_OBJECT
public:
    explicit CSelectButton(QWidget *parent = nullptr);

    // 32 x 80; the owning selection widget fixes the real geometry.
    QSize sizeHint() const override;
};
