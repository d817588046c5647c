#pragma once

#include "pellix/PellixExport.h"

#include <QToolButton>

namespace Pellix {

// Tool buttons that differ only by type, so style sheets can select them.
class PELLIX_EXPORT CToolPushButton : public QToolButton {
    Q_OBJECT
public:
    explicit CToolPushButton(QWidget* parent = nullptr);
    ~CToolPushButton() override;
};

// Internal to the toolkit (media widgets); not exported.
class CIconToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit CIconToolButton(QWidget* parent = nullptr);
    ~CIconToolButton() override;
};

}  // namespace Pellix
