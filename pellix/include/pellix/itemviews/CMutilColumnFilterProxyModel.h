#pragma once

#include "pellix/PellixExport.h"

#include <QRegExp>
#include <QSortFilterProxyModel>

namespace Pellix {

// Accepts a row when the display text of any of its columns contains the
// expression. Sorting is Qt's. GUI thread only, like its source.
class PELLIX_EXPORT CMutilColumnFilterProxyModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit CMutilColumnFilterProxyModel(QObject* parent = nullptr);
    ~CMutilColumnFilterProxyModel() override;

    // Stores the expression; the caller re-filters (for example with setFilterRegExp).
    void SetCoustomFilter(const QRegExp& expression);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QRegExp m_regExp;
};

}  // namespace Pellix
