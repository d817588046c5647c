#pragma once

#include "pellix/PellixExport.h"

#include <QComboBox>

namespace Pellix {

// QComboBox that opens as the toolkit's list view with the toolkit's delegate.
class PELLIX_EXPORT CComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CComboBox(QWidget* parent = nullptr);
    ~CComboBox() override;

    // Appends an item and stores toolTip as its tool tip (always the last item).
    void AddItem(const QString& text, const QString& toolTip, const QVariant& data);
};

}  // namespace Pellix
