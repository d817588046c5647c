/*
 * Declares CFrame, the toolkit's QFrame type, taking a parent and optional window flags.
 */
#pragma once

#include "pellix/PellixExport.h"

#include <QFrame>

namespace Pellix {

class PELLIX_EXPORT CFrame : public QFrame {
    Q_OBJECT
public:
    explicit CFrame(QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    ~CFrame() override;
};

}  // namespace Pellix
