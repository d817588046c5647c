#pragma once

#include "pellix/PellixExport.h"
#include "pellix/itemviews/CModelKeyMapping.h"

#include <QAbstractItemModel>
#include <QScopedPointer>
#include <QVector>

namespace Pellix {

class CCombination_ModelPrivate;

// Shows several source models one after another as one model, optionally under
// one root row taken from a root model. Never owns its sources.
class PELLIX_EXPORT CCombination_Model : public QAbstractItemModel, public CModelKeyMapping {
    Q_OBJECT
    Q_INTERFACES(Pellix::CModelKeyMapping)
public:
    explicit CCombination_Model(QObject* parent = nullptr);
    ~CCombination_Model() override;

    void SetColumnCount(int count);
    void SetRootModel(QAbstractItemModel* model);
    QAbstractItemModel* GetRootModel() const;

    bool AddModel(QAbstractItemModel* model);
    bool InsertModel(int position, QAbstractItemModel* model);
    bool RemoveModel(QAbstractItemModel* model);
    bool DeleteModel(QAbstractItemModel* model);
    void RemoveAllModels();
    void DeleteAllModels();

    QAbstractItemModel* GetModelByProxyIndex(const QModelIndex& index) const;
    QAbstractItemModel* GetModel(int position) const;
    void GetAllModels(QVector<QAbstractItemModel*>& models) const;
    int GetModelCount() const;

    QModelIndex MapToSource(const QModelIndex& index) const;
    QModelIndex MapFromSource(const QModelIndex& sourceIndex) const;

    // Between changes: one row count per distinct source, each as the source
    // has it; every mapping node belongs to a listed source, at most one top
    // node per source, and the node lookup set matches the nodes. Asserts in
    // debug builds; tests check it after every operation.
    bool CheckInvariants() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool insertColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private Q_SLOTS:
    void OnClearMapping();

private:
    friend class CCombination_ModelPrivate;
    CCombination_ModelPrivate* d_func();
    const CCombination_ModelPrivate* d_func() const;
    void ConnectRoot(QAbstractItemModel* model) const;

    QScopedPointer<CCombination_ModelPrivate> d_ptr;
};

}  // namespace Pellix
