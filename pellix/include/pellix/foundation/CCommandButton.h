/*
 * Declares four button classes whose only members are a constructor and a destructor; the first
 * three share CPushButton as their base.
 */
#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CPushButton.h"

namespace Pellix {

// Push buttons that differ only by type, so style sheets can select them.
class PELLIX_EXPORT CCommandButton : public CPushButton {
    Q_OBJECT
public:
    explicit CCommandButton(QWidget* parent = nullptr);
    ~CCommandButton() override;
};

class PELLIX_EXPORT CSecondCommandButton : public CPushButton {
    Q_OBJECT
public:
    explicit CSecondCommandButton(QWidget* parent = nullptr);
    ~CSecondCommandButton() override;
};

class PELLIX_EXPORT CFunctionButton : public CPushButton {
    Q_OBJECT
public:
    explicit CFunctionButton(QWidget* parent = nullptr);
    ~CFunctionButton() override;
};

// Derives from QPushButton, not CPushButton, so nothing CPushButton adds reaches this button.
class PELLIX_EXPORT CTabPushButton : public QPushButton {
    Q_OBJECT
public:
    explicit CTabPushButton(QWidget* parent = nullptr);
    ~CTabPushButton() override;
};

}  // namespace Pellix
