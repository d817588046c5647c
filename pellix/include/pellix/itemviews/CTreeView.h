#pragma once

#include "pellix/PellixExport.h"
#include "pellix/itemviews/CAbstractItemView.h"

namespace Pellix {

// Item view base set up as a tree: tri-state check propagation between parents
// and children, recursive expand and collapse, and a subtree's expansion summary.
class PELLIX_EXPORT CTreeView : public CAbstractItemView {
    Q_OBJECT
public:
    enum ExpandState { Collapsed = 0, PartiallyExpanded = 1, Expanded = 2 };

    explicit CTreeView(QWidget* parent = nullptr);
    ~CTreeView() override;

    void setModel(QAbstractItemModel* model) override;
    void SetAutoChangeCheckbox(bool autoChange);
    void ExpandAll(const QModelIndex& index);
    void CollapseAll(const QModelIndex& index);
    bool GetExpandState(ExpandState& state, const QModelIndex& index) const;

protected Q_SLOTS:
    void dataChanged(const QModelIndex& miTopLeft, const QModelIndex& miBottomRight) override;
    void OnUpdateCheckState(const QModelIndex& miIndex);

private:
    void UpdateChildCheckState(const QModelIndex& index);
    // The state a parent takes from its children: checked when all are, unchecked
    // when none is (or there are none), partial otherwise.
    int StateFromChildren(const QModelIndex& parent) const;
    bool WriteState(const QModelIndex& index, int state);

    bool m_bAutoChangeCheckbox = true;
};

}  // namespace Pellix
