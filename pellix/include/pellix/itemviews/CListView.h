#pragma once

#include "pellix/PellixExport.h"

#include <QListView>

namespace Pellix {

// QListView with the toolkit's scroll bars and 34-pixel rows; announces model changes.
class PELLIX_EXPORT CListView : public QListView {
    Q_OBJECT
public:
    explicit CListView(QWidget* parent = nullptr);
    ~CListView() override;

    void setModel(QAbstractItemModel* model) override;

Q_SIGNALS:
    void SignalModelChanged();
};

}  // namespace Pellix
