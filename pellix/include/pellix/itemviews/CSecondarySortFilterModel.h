#pragma once

#include "pellix/PellixExport.h"
#include "pellix/itemviews/CSortFilterModel.h"

#include <QRegExp>

namespace Pellix {

// A second include/exclude filter applied after the first. With secondary
// column -1 only column 0 is tested. GUI thread only, like its source.
class PELLIX_EXPORT CSecondarySortFilterModel : public CSortFilterModel {
    Q_OBJECT
public:
    explicit CSecondarySortFilterModel(QObject* parent = nullptr);
    ~CSecondarySortFilterModel() override;

    void SetSecondaryFilterRole(int role);
    void SetSecondaryFilterRegExp(const QString& pattern);
    void SetSecondaryFilterKeyColumn(int column);
    // Stores the mode; the caller re-filters.
    void SetSecondaryFilterMode(CSortFilterModel::FilterMode mode);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    int m_iSecondaryRole = Qt::DisplayRole;
    QRegExp m_regExpSecondary;
    int m_iSecondaryColumn = -1;
    CSortFilterModel::FilterMode m_eSecondaryMode = IncludeMatched;
};

}  // namespace Pellix
