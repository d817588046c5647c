#pragma once

#include "pellix/PellixExport.h"

#include <QList>
#include <QRegExp>
#include <QSortFilterProxyModel>
#include <QStringList>

namespace Pellix {

// Paging and filtering proxy of the filter tree view. Rows carry a page key in
// Qt::WhatsThisRole of column 0; with the page switch on only the rows whose
// key equals the page key pass. Rows are further tested per column against
// value groups, or against one expression in any tested column.
// GUI thread only, like its source.
class PELLIX_EXPORT CSortFilterProxyModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    enum FilterMode {
        FilterByTextGroup = 1,
        FilterByRegExp = 2,
        NoFilter = 6  // any other value behaves the same
    };

    explicit CSortFilterProxyModel(QObject* parent = nullptr);
    ~CSortFilterProxyModel() override;

    // Replaces the page key only when `key` is not empty.
    void SetPageRole(bool on, const QString& key);
    // Until called, every source column is tested.
    void SetColumnNum(int count);
    // Stores the expression only with FilterByRegExp.
    void SetCoustomFilter(FilterMode mode, const QRegExp& expression);

    // One value group and one skip flag per source column; a column without
    // either is passed over by the group test.
    void SetTextGroups(const QList<QStringList>& groups);
    void SetSkipColumns(const QList<bool>& skip);

    bool IsPageRoleOn() const { return m_bPageRole; }
    QString GetPageKey() const { return m_strPageKey; }
    FilterMode GetFilterMode() const { return m_eFilterMode; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    int TestedColumnCount(const QModelIndex& sourceParent) const;
    bool AcceptsByTextGroup(int sourceRow, const QModelIndex& sourceParent, int columns) const;
    bool AcceptsByRegExp(int sourceRow, const QModelIndex& sourceParent, int columns) const;

    QList<QStringList> m_listTextGroups;
    QList<bool> m_listSkipColumns;
    QRegExp m_regExp;
    bool m_bPageRole = false;
    int m_iColumnNum = -1;  // -1: not set, the source's column count applies
    FilterMode m_eFilterMode = NoFilter;
    QString m_strPageKey;
};

}  // namespace Pellix
