#pragma once

#include "pellix/PellixExport.h"
#include "pellix/itemviews/CAbstractItemView.h"

namespace Pellix {

// Item view base set up as a table; editable cells open their editor on one left press.
class PELLIX_EXPORT CTableView : public CAbstractItemView {
    Q_OBJECT
public:
    explicit CTableView(QWidget* parent = nullptr);
    ~CTableView() override;

    void SetPixmapMargin(int margin);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
};

}  // namespace Pellix
