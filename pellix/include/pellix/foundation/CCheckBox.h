#pragma once

#include "pellix/PellixExport.h"

#include <QCheckBox>

namespace Pellix {

// Check box with a 24-pixel square indicator.
class PELLIX_EXPORT CCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit CCheckBox(QWidget* parent = nullptr);
    explicit CCheckBox(const QString& text, QWidget* parent = nullptr);
    ~CCheckBox() override;

private:
    void Init();
};

}  // namespace Pellix
