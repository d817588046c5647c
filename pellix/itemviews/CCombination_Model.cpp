/*
 * Presents several source models as one tree: the top-level rows of each source follow one another
 * in insertion order. When the root model has rows, they are all hung under a single root row that
 * shows the root's first cell. Columns and headers come from the root, which is either an external
 * model or an internal QStandardItemModel made on first use. The private object caches a top-level
 * row count per source and owns one node per source plus one per mapped source parent, used as
 * index internal pointers. It turns each source's begin/end signals into matching notifications
 * here, or into a reset when a change cannot be forwarded row by row.
 */
#include "pellix/itemviews/CCombination_Model.h"

#include "CCombination_ModelPrivate.h"
#include "KeywordHighlight.h"
#include "pellix/itemviews/CItemDataRole.h"

#include <QStandardItemModel>
#include <QtDebug>

namespace Pellix {

namespace {
// One entry per begin signal, pushed on a stack so the matching end signal knows what was started:
// kNone announced nothing, kRows and kMove opened an insert, remove or move, and kReset raised the
// reset depth.
enum Pending { kNone = 0, kRows = 1, kMove = 2, kReset = 3 };
}

// ---------------------------------------------------------------------------
// Private object

CCombination_ModelPrivate::CCombination_ModelPrivate(CCombination_Model* q) : q_ptr(q) {}

CCombination_ModelPrivate::~CCombination_ModelPrivate() = default;

// An external root is used until it is destroyed; after that, or when none was set, the internal
// model is created once, parented to the public model and wired like an external root.
QAbstractItemModel* CCombination_ModelPrivate::Root() const
{
    if (m_pRootModel && !m_bRootDestroyed) {
        return m_pRootModel;
    }
    if (!m_pInternalRoot) {
        m_pInternalRoot = new QStandardItemModel(q_ptr);
        q_ptr->ConnectRoot(m_pInternalRoot);
    }
    return m_pInternalRoot;
}

// The cached flag decides whether the root row exists; it is refreshed at the end of every reset
// and when a root is set, and root top-level row changes always go through a reset.
void CCombination_ModelPrivate::RefreshRootRows() { m_bRootRows = Root()->rowCount() > 0; }

bool CCombination_ModelPrivate::IsRootRow(const QModelIndex& index) const
{
    // Root-row indexes are created with a null internal pointer, which is how they are told apart
    // from node-backed ones.
    return index.isValid() && index.model() == q_ptr && !index.internalPointer() && m_bRootRows;
}

int CCombination_ModelPrivate::SourcePosition(const QAbstractItemModel* model) const
{
    for (int i = 0; i < m_vecSources.size(); ++i) {
        if (m_vecSources.at(i) == model) {
            return i;
        }
    }
    return -1;
}

// Sums the cached counts of the sources before position. With counts 3, 5 and 2, RowOffset(2) is 8
// and TotalRows is 10; a position of -1 gives 0.
int CCombination_ModelPrivate::RowOffset(int position) const
{
    int offset = 0;
    for (int i = 0; i < position && i < m_vecRowCounts.size(); ++i) {
        offset += m_vecRowCounts.at(i);
    }
    return offset;
}

int CCombination_ModelPrivate::TotalRows() const { return RowOffset(m_vecRowCounts.size()); }

CombinationNode* CCombination_ModelPrivate::TopNode(const QAbstractItemModel* model) const
{
    for (const auto& node : m_vecNodes) {
        if (node->bTopLevel && node->pModel == model) {
            return node.get();
        }
    }
    return nullptr;
}

// Nested nodes are shared by all children of one source parent and are dropped by a reset, by
// removal of their source, or by DropStaleNodes once their parent is gone. A top-level parent gets
// the source's single top node, which is never created here.
CombinationNode* CCombination_ModelPrivate::FindOrCreateNode(QAbstractItemModel* model,
                                                             const QModelIndex& sourceParent) const
{
    if (!model || model == m_pDyingSource) {
        return nullptr;
    }
    if (!sourceParent.isValid()) {
        return TopNode(model);
    }
    for (const auto& node : m_vecNodes) {
        if (!node->bTopLevel && node->pModel == model && node->sourceParent == sourceParent) {
            return node.get();
        }
    }
    auto node = std::make_unique<CombinationNode>();
    node->pModel = model;
    node->sourceParent = sourceParent;
    CombinationNode* raw = node.get();
    m_setNodes.insert(raw);
    m_vecNodes.push_back(std::move(node));
    return raw;
}

bool CCombination_ModelPrivate::IsLiveNode(const void* pointer) const
{
    // Internal pointers are checked against this set before any cast, so an index whose node was
    // erased maps to nothing instead of reading freed memory.
    return pointer && m_setNodes.count(pointer) != 0;
}

QModelIndex CCombination_ModelPrivate::ParentOfSources() const
{
    return m_bRootRows ? q_ptr->createIndex(0, 0, nullptr) : QModelIndex();
}

QModelIndex CCombination_ModelPrivate::MapToSource(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return QModelIndex();
    }
    if (index.model() != q_ptr) {
        qWarning("CCombinationModel: index from wrong model passed to ProxyToSource");
        return QModelIndex();
    }
    if (IsRootRow(index)) {
        // Any column of the root row maps to the same column in the root's first row.
        return Root()->index(0, index.column());
    }
    if (!IsLiveNode(index.internalPointer())) {
        return QModelIndex();
    }
    const auto* node = static_cast<const CombinationNode*>(index.internalPointer());
    QAbstractItemModel* model = node->pModel;
    if (!model || model == m_pDyingSource) {
        return QModelIndex();
    }
    if (node->bTopLevel) {
        const int position = SourcePosition(model);
        if (position < 0) {
            return QModelIndex();
        }
        // Top-level indexes carry the combined row: with cached counts 3, 5 and 2, combined row 4
        // belongs to the second source and maps to its row 1 (4 minus offset 3).
        const int row = index.row() - RowOffset(position);
        // Both the cached count and the live hasIndex must accept the row, since the two differ
        // while a source change is in flight.
        if (row < 0 || row >= m_vecRowCounts.at(position) || !model->hasIndex(row, index.column())) {
            return QModelIndex();
        }
        return model->index(row, index.column());
    }
    if (!node->sourceParent.isValid()) {
        return QModelIndex();
    }
    const QModelIndex parent = node->sourceParent;
    if (!model->hasIndex(index.row(), index.column(), parent)) {
        return QModelIndex();
    }
    return model->index(index.row(), index.column(), parent);
}

QModelIndex CCombination_ModelPrivate::MapFromSource(const QModelIndex& sourceIndex) const
{
    // A source's invisible root maps to the parent of all source rows: the root row when it
    // exists, otherwise the invalid top.
    if (!sourceIndex.isValid()) {
        return ParentOfSources();
    }
    auto* model = const_cast<QAbstractItemModel*>(sourceIndex.model());
    const int position = SourcePosition(model);
    // A dying source is refused because its model part is already destroyed; columns beyond the
    // combined count cannot be shown.
    if (position < 0 || model == m_pDyingSource || sourceIndex.column() >= q_ptr->columnCount()) {
        return QModelIndex();
    }
    const QModelIndex sourceParent = sourceIndex.parent();
    if (!sourceParent.isValid()) {
        return q_ptr->createIndex(RowOffset(position) + sourceIndex.row(), sourceIndex.column(), TopNode(model));
    }
    // The parent itself must be shown for its children to be.
    if (!MapFromSource(sourceParent).isValid()) {
        return QModelIndex();
    }
    // Nested rows keep their source row and column; the node records which source parent they
    // belong to.
    return q_ptr->createIndex(sourceIndex.row(), sourceIndex.column(), FindOrCreateNode(model, sourceParent));
}

void CCombination_ModelPrivate::ConnectSource(QAbstractItemModel* m)
{
    // Each lambda captures its source so one handler serves all sources; all use this as context,
    // so disconnect(model, nullptr, this, nullptr) removes every one of them.
    connect(m, &QAbstractItemModel::dataChanged, this,
            [this, m](const QModelIndex& tl, const QModelIndex& br) { OnSourceDataChanged(m, tl, br); });
    connect(m, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this, m](const QModelIndex& p, int f, int l) { OnSourceRowsAboutToBeInserted(m, p, f, l); });
    connect(m, &QAbstractItemModel::rowsInserted, this,
            [this, m](const QModelIndex& p, int f, int l) { OnSourceRowsInserted(m, p, f, l); });
    connect(m, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this, m](const QModelIndex& p, int f, int l) { OnSourceRowsAboutToBeRemoved(m, p, f, l); });
    connect(m, &QAbstractItemModel::rowsRemoved, this,
            [this, m](const QModelIndex& p, int f, int l) { OnSourceRowsRemoved(m, p, f, l); });
    connect(m, &QAbstractItemModel::rowsAboutToBeMoved, this,
            [this, m](const QModelIndex& sp, int f, int l, const QModelIndex& dp, int d) {
                OnSourceRowsAboutToBeMoved(m, sp, f, l, dp, d);
            });
    connect(m, &QAbstractItemModel::rowsMoved, this, [this, m]() { OnSourceRowsMoved(m); });
    // Column, layout and reset changes of a source rebuild everything behind a reset:
    // the combined columns come from the root, so they cannot be forwarded one to one.
    auto begin = [this]() { BeginReset(); };
    auto end = [this]() { EndReset(); };
    connect(m, &QAbstractItemModel::columnsAboutToBeInserted, this, begin);
    connect(m, &QAbstractItemModel::columnsInserted, this, end);
    connect(m, &QAbstractItemModel::columnsAboutToBeRemoved, this, begin);
    connect(m, &QAbstractItemModel::columnsRemoved, this, end);
    connect(m, &QAbstractItemModel::columnsAboutToBeMoved, this, begin);
    connect(m, &QAbstractItemModel::columnsMoved, this, end);
    connect(m, &QAbstractItemModel::layoutAboutToBeChanged, this, begin);
    connect(m, &QAbstractItemModel::layoutChanged, this, end);
    connect(m, &QAbstractItemModel::modelAboutToBeReset, this, begin);
    connect(m, &QAbstractItemModel::modelReset, this, end);
    connect(m, &QObject::destroyed, this, &CCombination_ModelPrivate::OnSourceModelDestroyed);
}

// Erases every node of model, its top node included, so indexes still pointing at them become dead
// for IsLiveNode.
void CCombination_ModelPrivate::DropNodesOf(const QAbstractItemModel* model)
{
    for (auto it = m_vecNodes.begin(); it != m_vecNodes.end();) {
        if ((*it)->pModel == model) {
            m_setNodes.erase(it->get());
            it = m_vecNodes.erase(it);
        } else {
            ++it;
        }
    }
}

void CCombination_ModelPrivate::DropStaleNodes()
{
    // Nested nodes whose source parent no longer reports valid are dropped after a removal.
    for (auto it = m_vecNodes.begin(); it != m_vecNodes.end();) {
        if (!(*it)->bTopLevel && !(*it)->sourceParent.isValid()) {
            m_setNodes.erase(it->get());
            it = m_vecNodes.erase(it);
        } else {
            ++it;
        }
    }
}

void CCombination_ModelPrivate::DropNestedNodes()
{
    // A reset invalidates every index, so only the per-source top nodes survive it.
    for (auto it = m_vecNodes.begin(); it != m_vecNodes.end();) {
        if (!(*it)->bTopLevel) {
            m_setNodes.erase(it->get());
            it = m_vecNodes.erase(it);
        } else {
            ++it;
        }
    }
}

void CCombination_ModelPrivate::BeginReset()
{
    // Nested begin/end pairs, from sources or the root, collapse into one
    // beginResetModel/endResetModel pair on this model.
    if (m_iResetDepth++ == 0) {
        q_ptr->beginResetModel();
    }
}

void CCombination_ModelPrivate::EndReset()
{
    if (m_iResetDepth == 0) {
        // A change finished without being announced first: reset now.
        BeginReset();
    }
    if (--m_iResetDepth > 0) {
        return;
    }
    // At depth zero the cached counts are reread from the live sources, skipping a dying one whose
    // virtual calls can no longer be made.
    DropNestedNodes();
    for (int i = 0; i < m_vecSources.size(); ++i) {
        if (m_vecSources.at(i) != m_pDyingSource) {
            m_vecRowCounts[i] = m_vecSources.at(i)->rowCount();
        }
    }
    RefreshRootRows();
    q_ptr->endResetModel();
}

void CCombination_ModelPrivate::RemoveSource(QAbstractItemModel* model, bool /*dying*/)
{
    const int position = SourcePosition(model);
    if (position < 0) {
        return;
    }
    // Rows are announced only outside a reset and only when the source has any; the cached count,
    // not the live one, gives the range.
    const int rows = m_vecRowCounts.at(position);
    const bool announce = m_iResetDepth == 0 && rows > 0;
    if (announce) {
        const int offset = RowOffset(position);
        q_ptr->beginRemoveRows(ParentOfSources(), offset, offset + rows - 1);
    }
    // The source's signals are cut before it leaves, and the vectors change between begin and end
    // so views see the rows go.
    disconnect(model, nullptr, this, nullptr);
    m_vecSources.remove(position);
    m_vecRowCounts.remove(position);
    if (announce) {
        q_ptr->endRemoveRows();
    }
    // Nodes go after endRemoveRows, so indexes into the removed rows turn dead rather than
    // dangling.
    DropNodesOf(model);
}

void CCombination_ModelPrivate::ClearAll()
{
    for (QAbstractItemModel* source : qAsConst(m_vecSources)) {
        disconnect(source, nullptr, this, nullptr);
    }
    m_vecSources.clear();
    m_vecRowCounts.clear();
    m_vecNodes.clear();
    m_setNodes.clear();
}

void CCombination_ModelPrivate::OnSourceDataChanged(QAbstractItemModel* source, const QModelIndex& topLeft,
                                                    const QModelIndex& bottomRight)
{
    // Changes during a reset are dropped, since endResetModel makes views reread everything.
    if (m_iResetDepth > 0 || !topLeft.isValid() || !bottomRight.isValid() || source == m_pDyingSource) {
        return;
    }
    const int columns = q_ptr->columnCount();
    if (columns <= 0) {
        return;
    }
    // Column 0 is mapped so that a change in a column past the combined count still reaches the
    // rows it touches.
    const QModelIndex first = MapFromSource(topLeft.sibling(topLeft.row(), 0));
    const QModelIndex last = MapFromSource(bottomRight.sibling(bottomRight.row(), 0));
    if (!first.isValid() || !last.isValid()) {
        return;
    }
    // Key mappings and keyword colouring read across columns, so the whole row range changes.
    emit q_ptr->dataChanged(first, q_ptr->createIndex(last.row(), columns - 1, last.internalPointer()), {});
}

void CCombination_ModelPrivate::OnSourceRowsAboutToBeInserted(QAbstractItemModel* source, const QModelIndex& parent,
                                                              int first, int last)
{
    // Each begin handler pushes exactly one entry, even when it announces nothing, so the paired
    // end handler pops its own.
    if (m_iResetDepth > 0 || first < 0 || last < first) {
        m_vecPending.push_back(kNone);
        return;
    }
    const int position = SourcePosition(source);
    // For a top-level insert the cached count is the row count views were told; an unknown source
    // gives 0.
    const int existing = parent.isValid() ? source->rowCount(parent) : m_vecRowCounts.value(position);
    // An insert starting past the end cannot be forwarded, so the whole model resets instead.
    if (first > existing) {
        qWarning("CCombinationModel: invalid inserted rows reported by source model");
        m_vecPending.push_back(kReset);
        BeginReset();
        return;
    }
    if (parent.isValid()) {
        const QModelIndex proxyParent = MapFromSource(parent);
        // Children of a parent that is not shown need no notification.
        if (!proxyParent.isValid()) {
            m_vecPending.push_back(kNone);
            return;
        }
        q_ptr->beginInsertRows(proxyParent, first, last);
    } else {
        const int offset = RowOffset(position);
        // With cached counts 3 and 5, inserting rows 0 to 1 into the second source announces
        // combined rows 3 to 4.
        q_ptr->beginInsertRows(ParentOfSources(), offset + first, offset + last);
    }
    m_vecPending.push_back(kRows);
}

void CCombination_ModelPrivate::OnSourceRowsInserted(QAbstractItemModel* source, const QModelIndex& parent, int first,
                                                     int last)
{
    const int pending = m_vecPending.isEmpty() ? int(kNone) : m_vecPending.takeLast();
    if (pending == kReset) {
        EndReset();
        return;
    }
    if (pending != kRows) {
        return;
    }
    if (!parent.isValid()) {
        const int position = SourcePosition(source);
        if (position >= 0) {
            // The cache grows before endInsertRows, so views that query during it see the new
            // rows.
            m_vecRowCounts[position] += last - first + 1;
        }
    }
    q_ptr->endInsertRows();
}

void CCombination_ModelPrivate::OnSourceRowsAboutToBeRemoved(QAbstractItemModel* source, const QModelIndex& parent,
                                                             int first, int last)
{
    if (m_iResetDepth > 0 || first < 0 || last < first || source == m_pDyingSource) {
        m_vecPending.push_back(kNone);
        return;
    }
    if (parent.isValid()) {
        const QModelIndex proxyParent = MapFromSource(parent);
        if (!proxyParent.isValid()) {
            m_vecPending.push_back(kNone);
            return;
        }
        q_ptr->beginRemoveRows(proxyParent, first, last);
    } else {
        const int position = SourcePosition(source);
        // A top-level removal reaching past the cached count falls back to a reset.
        if (position < 0 || last >= m_vecRowCounts.at(position)) {
            m_vecPending.push_back(kReset);
            BeginReset();
            return;
        }
        const int offset = RowOffset(position);
        q_ptr->beginRemoveRows(ParentOfSources(), offset + first, offset + last);
    }
    m_vecPending.push_back(kRows);
}

void CCombination_ModelPrivate::OnSourceRowsRemoved(QAbstractItemModel* source, const QModelIndex& parent, int first,
                                                    int last)
{
    const int pending = m_vecPending.isEmpty() ? int(kNone) : m_vecPending.takeLast();
    if (pending == kReset) {
        EndReset();
        return;
    }
    if (pending != kRows) {
        return;
    }
    if (!parent.isValid()) {
        const int position = SourcePosition(source);
        if (position >= 0) {
            // The count shrinks before endRemoveRows; DropStaleNodes then clears nodes for parents
            // that went with the rows.
            m_vecRowCounts[position] -= last - first + 1;
        }
    }
    q_ptr->endRemoveRows();
    DropStaleNodes();
}

void CCombination_ModelPrivate::OnSourceRowsAboutToBeMoved(QAbstractItemModel* source, const QModelIndex& sourceParent,
                                                           int first, int last, const QModelIndex& destParent,
                                                           int destRow)
{
    if (m_iResetDepth > 0) {
        m_vecPending.push_back(kNone);
        return;
    }
    // Top-level rows are shifted by the source's offset on each side; nested rows keep their own
    // numbers. With offset 3, moving top rows 0 to 1 to row 5 announces rows 3 to 4 moving to 8.
    const int offset = RowOffset(SourcePosition(source));
    const QModelIndex from = MapFromSource(sourceParent);
    const QModelIndex to = MapFromSource(destParent);
    const int shift = sourceParent.isValid() ? 0 : offset;
    const int destShift = destParent.isValid() ? 0 : offset;
    const bool shown = (!sourceParent.isValid() || from.isValid()) && (!destParent.isValid() || to.isValid());
    // beginMoveRows refuses moves Qt treats as invalid, such as a move into its own range; those,
    // and moves touching a parent that is not shown, become a reset.
    if (shown && q_ptr->beginMoveRows(from, first + shift, last + shift, to, destRow + destShift)) {
        m_vecPending.push_back(kMove);
        return;
    }
    m_vecPending.push_back(kReset);
    BeginReset();
}

void CCombination_ModelPrivate::OnSourceRowsMoved(QAbstractItemModel* source)
{
    const int pending = m_vecPending.isEmpty() ? int(kNone) : m_vecPending.takeLast();
    if (pending == kReset) {
        EndReset();
        return;
    }
    if (pending != kMove) {
        return;
    }
    const int position = SourcePosition(source);
    if (position >= 0) {
        // The live count is reread, as a move between levels changes the top-level count.
        m_vecRowCounts[position] = source->rowCount();
    }
    q_ptr->endMoveRows();
}

void CCombination_ModelPrivate::OnSourceModelDestroyed(QObject* object)
{
    QAbstractItemModel* dying = nullptr;
    for (QAbstractItemModel* source : qAsConst(m_vecSources)) {
        // Compared as QObject pointers, since by the time destroyed fires the model part of the
        // object is gone.
        if (static_cast<QObject*>(source) == object) {
            dying = source;
        }
    }
    if (!dying) {
        return;
    }
    // m_pDyingSource makes mapping, header and flag code skip this source while RemoveSource
    // announces and drops it.
    m_pDyingSource = dying;
    RemoveSource(dying, true);
    qWarning("---CCombination_ModelPrivate::OnSourceModelDestroyed--");
    m_pDyingSource = nullptr;
}

void CCombination_ModelPrivate::OnRootDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    // Only root top-level changes matter, and only while the root row exists.
    if (m_iResetDepth > 0 || !m_bRootRows || !topLeft.isValid() || !bottomRight.isValid() ||
        topLeft.parent().isValid()) {
        return;
    }
    // The root row shows the root's first cell in every column.
    if (topLeft.row() > 0 || topLeft.column() > 0 || q_ptr->columnCount() <= 0) {
        return;
    }
    emit q_ptr->dataChanged(q_ptr->createIndex(0, 0, nullptr), q_ptr->createIndex(0, q_ptr->columnCount() - 1, nullptr),
                            {});
}

void CCombination_ModelPrivate::OnRootModelDestroyed(QObject* object)
{
    // The internal root is owned by the public model and dies only with it, so it is ignored.
    if (!object || m_bRootDestroyed || object == m_pInternalRoot) {
        return;
    }
    BeginReset();
    // With the flag set, Root() builds the internal root when EndReset refreshes the root-row
    // flag.
    m_bRootDestroyed = true;
    m_pRootModel = nullptr;
    qWarning("---CCombination_ModelPrivate::OnRootModelDestroyed---");
    EndReset();
}

// ---------------------------------------------------------------------------
// Public class

CCombination_Model::CCombination_Model(QObject* parent)
    : QAbstractItemModel(parent), d_ptr(new CCombination_ModelPrivate(this))
{}

CCombination_Model::~CCombination_Model()
{
    CCombination_ModelPrivate* d = d_func();
    // Sources and root are disconnected from the private object first, so no signal reaches it
    // while the model and its child models are torn down.
    d->ClearAll();
    if (d->m_pRootModel) {
        disconnect(d->m_pRootModel, nullptr, d, nullptr);
    }
    if (d->m_pInternalRoot) {
        disconnect(d->m_pInternalRoot, nullptr, d, nullptr);
    }
}

CCombination_ModelPrivate* CCombination_Model::d_func() { return d_ptr.data(); }

const CCombination_ModelPrivate* CCombination_Model::d_func() const { return d_ptr.data(); }

// Const so that Root(), itself const, can wire a freshly made internal root.
void CCombination_Model::ConnectRoot(QAbstractItemModel* model) const
{
    CCombination_ModelPrivate* d = const_cast<CCombination_ModelPrivate*>(d_func());
    auto* q = const_cast<CCombination_Model*>(this);
    connect(model, &QAbstractItemModel::dataChanged, d, &CCombination_ModelPrivate::OnRootDataChanged);
    // Header changes of the root pass straight through, since headerData is read from the root.
    connect(model, &QAbstractItemModel::headerDataChanged, q, &QAbstractItemModel::headerDataChanged);
    // The root's top-level rows and columns decide the combined shape: any change
    // of them is announced as a reset.
    auto beginTop = [d](const QModelIndex& parent) {
        if (!parent.isValid()) {
            d->BeginReset();
        }
    };
    auto endTop = [d](const QModelIndex& parent) {
        if (!parent.isValid()) {
            d->EndReset();
        }
    };
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, d, beginTop);
    connect(model, &QAbstractItemModel::rowsInserted, d, endTop);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, d, beginTop);
    connect(model, &QAbstractItemModel::rowsRemoved, d, endTop);
    connect(model, &QAbstractItemModel::columnsAboutToBeInserted, d, beginTop);
    connect(model, &QAbstractItemModel::columnsInserted, d, endTop);
    connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, d, beginTop);
    connect(model, &QAbstractItemModel::columnsRemoved, d, endTop);
    auto begin = [d]() { d->BeginReset(); };
    auto end = [d]() { d->EndReset(); };
    connect(model, &QAbstractItemModel::rowsAboutToBeMoved, d, begin);
    connect(model, &QAbstractItemModel::rowsMoved, d, end);
    connect(model, &QAbstractItemModel::columnsAboutToBeMoved, d, begin);
    connect(model, &QAbstractItemModel::columnsMoved, d, end);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, d, begin);
    connect(model, &QAbstractItemModel::layoutChanged, d, end);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, d, begin);
    connect(model, &QAbstractItemModel::modelReset, d, end);
    connect(model, &QObject::destroyed, d, &CCombination_ModelPrivate::OnRootModelDestroyed);
}

// Column changes are made in the root and come back as a reset. With 3 columns and count 1,
// columns 1 and 2 are removed; a negative count removes all.
void CCombination_Model::SetColumnCount(int count)
{
    const int current = columnCount();
    if (current == count) {
        return;
    }
    if (current < count) {
        insertColumns(qMax(current, 0), count - current);
    } else {
        removeColumns(qMax(count, 0), current - qMax(count, 0));
    }
}

void CCombination_Model::SetRootModel(QAbstractItemModel* model)
{
    CCombination_ModelPrivate* d = d_func();
    // A root is accepted only before any source was added and before Root() ever ran: any
    // columnCount, rowCount or SetColumnCount call builds the internal root and closes this path
    // for good.
    if (!model || model == this || !d->m_vecSources.isEmpty() || d->m_pInternalRoot || d->m_pRootModel ||
        d->m_bRootDestroyed) {
        return;
    }
    beginResetModel();
    d->m_pRootModel = model;
    ConnectRoot(model);
    d->RefreshRootRows();
    endResetModel();
}

QAbstractItemModel* CCombination_Model::GetRootModel() const { return d_func()->Root(); }

bool CCombination_Model::AddModel(QAbstractItemModel* model) { return InsertModel(GetModelCount(), model); }

bool CCombination_Model::InsertModel(int position, QAbstractItemModel* model)
{
    CCombination_ModelPrivate* d = d_func();
    // Sources are refused when already present, when they are this model or its root, and while
    // the model has no columns, so the root needs columns, for example through SetColumnCount,
    // before any source is added.
    if (position < 0 || position > d->m_vecSources.size() || !model || model == this || model == d->Root() ||
        d->SourcePosition(model) >= 0 || columnCount() == 0) {
        return false;
    }
    const int rows = model->rowCount();
    const bool announce = rows > 0 && d->m_iResetDepth == 0;
    if (announce) {
        // With cached counts 3 and 5, inserting a 4-row model at position 1 announces combined
        // rows 3 to 6.
        const int start = d->RowOffset(position);
        beginInsertRows(d->ParentOfSources(), start, start + rows - 1);
    }
    d->m_vecSources.insert(position, model);
    d->m_vecRowCounts.insert(position, rows);
    auto node = std::make_unique<CombinationNode>();
    node->pModel = model;
    node->bTopLevel = true;
    d->m_setNodes.insert(node.get());
    d->m_vecNodes.push_back(std::move(node));
    // Wired only after its entry exists, so its first signals already find its position.
    d->ConnectSource(model);
    if (announce) {
        endInsertRows();
    }
    return true;
}

bool CCombination_Model::RemoveModel(QAbstractItemModel* model)
{
    CCombination_ModelPrivate* d = d_func();
    if (!model || d->SourcePosition(model) < 0) {
        return false;
    }
    d->RemoveSource(model, false);
    return true;
}

bool CCombination_Model::DeleteModel(QAbstractItemModel* model)
{
    const bool removed = RemoveModel(model);
    if (removed) {
        // RemoveModel has already disconnected the model, so its destroyed signal does not reach
        // OnSourceModelDestroyed.
        delete model;
    }
    return removed;
}

void CCombination_Model::RemoveAllModels()
{
    const int count = GetModelCount();
    // Always takes position 0, since each removal shifts the rest down.
    for (int i = 0; i < count; ++i) {
        RemoveModel(GetModel(0));
    }
}

void CCombination_Model::DeleteAllModels()
{
    const int count = GetModelCount();
    for (int i = 0; i < count; ++i) {
        DeleteModel(GetModel(0));
    }
}

void CCombination_Model::OnClearMapping() { RemoveAllModels(); }

QAbstractItemModel* CCombination_Model::GetModelByProxyIndex(const QModelIndex& index) const
{
    const CCombination_ModelPrivate* d = d_func();
    // The root row carries a null pointer and therefore yields nullptr.
    if (!index.isValid() || index.model() != this || !d->IsLiveNode(index.internalPointer())) {
        return nullptr;
    }
    return static_cast<const CombinationNode*>(index.internalPointer())->pModel;
}

QAbstractItemModel* CCombination_Model::GetModel(int position) const
{
    // Out-of-range positions give nullptr.
    return d_func()->m_vecSources.value(position, nullptr);
}

void CCombination_Model::GetAllModels(QVector<QAbstractItemModel*>& models) const
{
    models.clear();
    models += d_func()->m_vecSources;
}

int CCombination_Model::GetModelCount() const { return d_func()->m_vecSources.size(); }

bool CCombination_Model::CheckInvariants() const
{
    const CCombination_ModelPrivate* d = d_func();
    // Cached counts are compared with live ones only at rest, when no reset, pending change or
    // dying source can make them differ.
    const bool atRest = d->m_iResetDepth == 0 && d->m_vecPending.isEmpty() && !d->m_pDyingSource;
    bool ok = d->m_iResetDepth >= 0 && d->m_vecRowCounts.size() == d->m_vecSources.size() &&
              d->m_setNodes.size() == d->m_vecNodes.size();
    for (int i = 0; ok && i < d->m_vecSources.size(); ++i) {
        const QAbstractItemModel* source = d->m_vecSources.at(i);
        ok = source && d->m_vecSources.indexOf(const_cast<QAbstractItemModel*>(source)) == i &&
             d->m_vecRowCounts.at(i) >= 0 && (!atRest || d->m_vecRowCounts.at(i) == source->rowCount());
    }
    QVector<const QAbstractItemModel*> topNodes;
    for (const auto& node : d->m_vecNodes) {
        if (!ok) {
            break;
        }
        ok = d->m_setNodes.count(node.get()) == 1 && d->SourcePosition(node->pModel) >= 0;
        if (node->bTopLevel) {
            ok = ok && !node->sourceParent.isValid() && !topNodes.contains(node->pModel);
            topNodes << node->pModel;
        }
    }
    // Q_ASSERT stops debug builds on a broken state; release builds just return false.
    Q_ASSERT(ok);
    return ok;
}

QModelIndex CCombination_Model::MapToSource(const QModelIndex& index) const { return d_func()->MapToSource(index); }

QModelIndex CCombination_Model::MapFromSource(const QModelIndex& sourceIndex) const
{
    return d_func()->MapFromSource(sourceIndex);
}

QModelIndex CCombination_Model::index(int row, int column, const QModelIndex& parent) const
{
    const CCombination_ModelPrivate* d = d_func();
    if (row < 0 || column < 0 || column >= columnCount()) {
        return QModelIndex();
    }
    // When the root has rows, the top level holds only the root row and source rows hang under its
    // column 0; otherwise source rows form the top level.
    const bool topLevel = !parent.isValid() ? !d->RootHasRows() : (d->IsRootRow(parent) && parent.column() == 0);
    if (!parent.isValid() && d->RootHasRows()) {
        return row == 0 ? createIndex(0, column, nullptr) : QModelIndex();
    }
    if (topLevel) {
        int remainder = row;
        // Walks the cached counts to find the owning source; the index keeps the combined row,
        // which MapToSource turns back into a source row.
        for (int i = 0; i < d->m_vecSources.size(); ++i) {
            if (remainder < d->m_vecRowCounts.at(i)) {
                return createIndex(row, column, d->TopNode(d->m_vecSources.at(i)));
            }
            remainder -= d->m_vecRowCounts.at(i);
        }
        return QModelIndex();
    }
    if (parent.model() != this || d->IsRootRow(parent)) {
        return QModelIndex();
    }
    const QModelIndex sourceParent = d->MapToSource(parent);
    if (!sourceParent.isValid()) {
        return QModelIndex();
    }
    auto* model = const_cast<QAbstractItemModel*>(sourceParent.model());
    // Nested rows are bounded by the live child count of the mapped source parent.
    if (row >= model->rowCount(sourceParent)) {
        return QModelIndex();
    }
    return createIndex(row, column, d->FindOrCreateNode(model, sourceParent));
}

QModelIndex CCombination_Model::parent(const QModelIndex& child) const
{
    const CCombination_ModelPrivate* d = d_func();
    if (!child.isValid() || child.model() != this || !d->IsLiveNode(child.internalPointer())) {
        return QModelIndex();
    }
    const auto* node = static_cast<const CombinationNode*>(child.internalPointer());
    if (node->bTopLevel) {
        // Top-level source rows belong under the root row when it exists, else at the top.
        return d->ParentOfSources();
    }
    return d->MapFromSource(node->sourceParent);
}

int CCombination_Model::rowCount(const QModelIndex& parent) const
{
    const CCombination_ModelPrivate* d = d_func();
    // Called to build and wire the internal root before the root-row flag is read.
    d->Root();
    if (!parent.isValid()) {
        return d->RootHasRows() ? 1 : d->TotalRows();
    }
    if (d->IsRootRow(parent)) {
        return parent.column() == 0 ? d->TotalRows() : 0;
    }
    const QModelIndex source = d->MapToSource(parent);
    return source.isValid() ? source.model()->rowCount(source) : 0;
}

int CCombination_Model::columnCount(const QModelIndex& /*parent*/) const { return d_func()->Root()->columnCount(); }

bool CCombination_Model::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0 && columnCount(parent) > 0;
}

QVariant CCombination_Model::data(const QModelIndex& index, int role) const
{
    const CCombination_ModelPrivate* d = d_func();
    if (!index.isValid() || index.model() != this) {
        return QVariant();
    }
    QModelIndex target = index;
    int targetRole = role;
    int targetColumn = index.column();
    // When GetMapping reports a mapping, the read goes to the column it fills in, in the same row,
    // with the role it fills in.
    if (GetMapping(index.column(), role, targetColumn, targetRole)) {
        target = this->index(index.row(), targetColumn, index.parent());
    }
    if (role == Qt::ForegroundRole) {
        // Section 0's horizontal HeaderFilterRole holds the keywords; a display text matching them
        // gets the highlight colour before any source foreground is consulted.
        const QVariant keywords = headerData(0, Qt::Horizontal, HeaderFilterRole);
        if (keywords.isValid() && MatchesKeyword(keywords, data(index, Qt::DisplayRole).toString())) {
            return KeywordHighlightColor();
        }
    }
    if (d->IsRootRow(target)) {
        QAbstractItemModel* root = d->Root();
        // The mapped role still applies to the root row.
        return root->data(root->index(0, 0), targetRole);
    }
    const QModelIndex source = d->MapToSource(target);
    return source.isValid() ? source.model()->data(source, targetRole) : QVariant();
}

bool CCombination_Model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    CCombination_ModelPrivate* d = d_func();
    // No dataChanged is raised here; the root's or source's own signal comes back through
    // OnRootDataChanged or OnSourceDataChanged.
    if (d->IsRootRow(index)) {
        QAbstractItemModel* root = d->Root();
        return root->setData(root->index(0, 0), value, role);
    }
    const QModelIndex source = d->MapToSource(index);
    if (!source.isValid()) {
        return false;
    }
    return const_cast<QAbstractItemModel*>(source.model())->setData(source, value, role);
}

QVariant CCombination_Model::headerData(int section, Qt::Orientation orientation, int role) const
{
    return d_func()->Root()->headerData(section, orientation, role);
}

bool CCombination_Model::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    CCombination_ModelPrivate* d = d_func();
    QVariant v = value;
    // Horizontal widths are converted to double before they are stored.
    if (orientation == Qt::Horizontal && role == HeaderWidthRole) {
        v = value.toDouble();
    }
    // The root decides success; the copies sent to the sources ignore their results.
    if (!d->Root()->setHeaderData(section, orientation, v, role)) {
        return false;
    }
    for (QAbstractItemModel* source : qAsConst(d->m_vecSources)) {
        if (source != d->m_pDyingSource) {
            source->setHeaderData(section, orientation, v, role);
        }
    }
    return true;
}

bool CCombination_Model::insertRows(int row, int count, const QModelIndex& parent)
{
    // Rows are not inserted through this model: the base implementation returns false, so rows
    // change only in the sources.
    return QAbstractItemModel::insertRows(row, count, parent);
}

bool CCombination_Model::insertColumns(int column, int count, const QModelIndex& /*parent*/)
{
    // The parent is ignored; the root's column signals come back as a reset.
    return d_func()->Root()->insertColumns(column, count);
}

bool CCombination_Model::removeRows(int row, int count, const QModelIndex& parent)
{
    return QAbstractItemModel::removeRows(row, count, parent);
}

bool CCombination_Model::removeColumns(int column, int count, const QModelIndex& /*parent*/)
{
    return d_func()->Root()->removeColumns(column, count);
}

Qt::ItemFlags CCombination_Model::flags(const QModelIndex& index) const
{
    const CCombination_ModelPrivate* d = d_func();
    if (d->IsRootRow(index)) {
        QAbstractItemModel* root = d->Root();
        return root->flags(root->index(0, 0));
    }
    if (!index.isValid() || index.model() != this || !d->IsLiveNode(index.internalPointer())) {
        return QAbstractItemModel::flags(index);
    }
    QModelIndex target = index;
    int column = index.column();
    int role = StandardItemFlagsRole;
    // A mapping for StandardItemFlagsRole chooses which column of the same row supplies the flags.
    if (GetMapping(index.column(), StandardItemFlagsRole, column, role)) {
        target = this->index(index.row(), column, index.parent());
    }
    const auto* node = static_cast<const CombinationNode*>(index.internalPointer());
    // A dying source's model part is gone, so it is not asked.
    if (node->pModel == d->m_pDyingSource) {
        return QAbstractItemModel::flags(index);
    }
    return node->pModel->flags(d->MapToSource(target));
}

}  // namespace Pellix
