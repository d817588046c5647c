#pragma once

#include "pellix/PellixExport.h"

#include <QSortFilterProxyModel>

namespace Pellix {

// Qt's one-column or all-column filter with an exclude mode; sorting is
// case-insensitive. GUI thread only, like its source.
class PELLIX_EXPORT CSortFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    enum FilterMode { IncludeMatched = 0, ExcludeMatched = 1 };

    explicit CSortFilterModel(QObject* parent = nullptr);
    ~CSortFilterModel() override;

    // Stores the mode; the caller re-filters. A value that is no FilterMode
    // (from a caller's integer) is checked here, never stored as one: it
    // accepts every row.
    void SetFilterMode(int mode);
    FilterMode GetFilterMode() const { return m_eFilterMode; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    FilterMode m_eFilterMode = IncludeMatched;
    bool m_bAcceptAll = false;
};

}  // namespace Pellix
