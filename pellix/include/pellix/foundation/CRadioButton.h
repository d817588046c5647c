/*
 * The toolkit's own QRadioButton type, with plain and text constructors and a destructor.
 */
#pragma once

#include "pellix/PellixExport.h"

#include <QRadioButton>

namespace Pellix {

class PELLIX_EXPORT CRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit CRadioButton(QWidget* parent = nullptr);
    explicit CRadioButton(const QString& text, QWidget* parent = nullptr);
    ~CRadioButton() override;
};

}  // namespace Pellix
