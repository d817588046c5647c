#pragma once

#include "pellix/PellixExport.h"

#include <QListWidget>

namespace Pellix {

// QListWidget with the toolkit's scroll bars.
class PELLIX_EXPORT CListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit CListWidget(QWidget* parent = nullptr);
    ~CListWidget() override;
};

}  // namespace Pellix
