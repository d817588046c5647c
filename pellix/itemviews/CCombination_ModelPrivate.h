/*
 * Declares the private state of a model that joins several source models into one combined model,
 * optionally under a root model that may hold rows of its own. It keeps each source's announced
 * top-level row count so combined rows can be offset per source. Combined indexes point at
 * CombinationNode objects that name a source model and source parent, and MapToSource and
 * MapFromSource translate through them. Source and root notifications arrive through the On*
 * handlers, which track open changes and nested resets before the combined model passes them on.
 */
#pragma once

#include "pellix/itemviews/CCombination_Model.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QVector>

#include <memory>
#include <unordered_set>
#include <vector>

class QStandardItemModel;

namespace Pellix {

// A source parent whose children the combined model shows. Combined indexes
// carry the node of their source parent as internal pointer.
struct CombinationNode {
    QAbstractItemModel* pModel = nullptr;
    QPersistentModelIndex sourceParent;  // invalid for a source's top level
    bool bTopLevel = false;
};

// Holds the shared state of CCombination_Model; q_ptr points back at the public model it serves.
class CCombination_ModelPrivate : public QObject {
    Q_OBJECT
public:
    explicit CCombination_ModelPrivate(CCombination_Model* q);
    ~CCombination_ModelPrivate() override;

    QAbstractItemModel* Root() const;
    bool RootHasRows() const { return m_bRootRows; }
    void RefreshRootRows();
    bool IsRootRow(const QModelIndex& index) const;

    int SourcePosition(const QAbstractItemModel* model) const;
    int RowOffset(int position) const;
    int TotalRows() const;
    CombinationNode* TopNode(const QAbstractItemModel* model) const;
    // Const yet able to add a node, which is why the node containers below are mutable.
    CombinationNode* FindOrCreateNode(QAbstractItemModel* model, const QModelIndex& sourceParent) const;
    // Answers from m_setNodes, so an internal pointer can be tested before it is dereferenced as a
    // node.
    bool IsLiveNode(const void* pointer) const;
    QModelIndex ParentOfSources() const;

    QModelIndex MapToSource(const QModelIndex& index) const;
    QModelIndex MapFromSource(const QModelIndex& sourceIndex) const;

    void ConnectSource(QAbstractItemModel* model);
    void DropNodesOf(const QAbstractItemModel* model);
    void DropStaleNodes();
    void DropNestedNodes();
    void RemoveSource(QAbstractItemModel* model, bool dying);
    void ClearAll();

    void BeginReset();
    void EndReset();

    // Source notifications.
    void OnSourceDataChanged(QAbstractItemModel* source, const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void OnSourceRowsAboutToBeInserted(QAbstractItemModel* source, const QModelIndex& parent, int first, int last);
    void OnSourceRowsInserted(QAbstractItemModel* source, const QModelIndex& parent, int first, int last);
    void OnSourceRowsAboutToBeRemoved(QAbstractItemModel* source, const QModelIndex& parent, int first, int last);
    void OnSourceRowsRemoved(QAbstractItemModel* source, const QModelIndex& parent, int first, int last);
    void OnSourceRowsAboutToBeMoved(QAbstractItemModel* source, const QModelIndex& sourceParent, int first, int last,
                                    const QModelIndex& destParent, int destRow);
    void OnSourceRowsMoved(QAbstractItemModel* source);
    void OnSourceModelDestroyed(QObject* object);

    // Root notifications.
    void OnRootDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void OnRootModelDestroyed(QObject* object);

    CCombination_Model* q_ptr;
    // Kept parallel to m_vecRowCounts: entry i of each describes the same source.
    QVector<QAbstractItemModel*> m_vecSources;
    QVector<int> m_vecRowCounts;  // top-level rows of each source as announced
    // QPointer becomes null once the root object is destroyed; m_bRootDestroyed records that
    // separately.
    QPointer<QAbstractItemModel> m_pRootModel;
    bool m_bRootDestroyed = false;
    bool m_bRootRows = false;
    // Mutable so const accessors such as Root() can set it.
    mutable QStandardItemModel* m_pInternalRoot = nullptr;
    QAbstractItemModel* m_pDyingSource = nullptr;
    // The vector owns every node, and the set holds the same addresses for fast lookup; both have
    // to change together.
    mutable std::vector<std::unique_ptr<CombinationNode>> m_vecNodes;
    mutable std::unordered_set<const void*> m_setNodes;
    QVector<int> m_vecPending;  // per open source change: 0 none, 1 rows, 2 move, 3 reset
    // Counts nested BeginReset calls so that only the outermost pair matters.
    int m_iResetDepth = 0;
};

}  // namespace Pellix
