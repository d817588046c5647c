#pragma once

#include "pellix/PellixExport.h"

#include <QList>
#include <QObject>

namespace Pellix {

// Redirects a (column, role) read to another (column, role). Source column -1
// matches any column; an exact entry wins over wildcards, the last wildcard wins.
class PELLIX_EXPORT CModelKeyMapping {
public:
    struct KeyMappingEntry {
        int iSourceColumn;
        int iSourceRole;
        int iTargetColumn;
        int iTargetRole;
    };

    CModelKeyMapping();
    CModelKeyMapping(const CModelKeyMapping& other);
    CModelKeyMapping(CModelKeyMapping&& other) noexcept;
    CModelKeyMapping& operator=(const CModelKeyMapping& other);
    CModelKeyMapping& operator=(CModelKeyMapping&& other) noexcept;
    ~CModelKeyMapping();

    void AddMapping(int sourceColumn, int sourceRole, int targetColumn, int targetRole);
    bool GetMapping(int column, int role, int& outColumn, int& outRole) const;

private:
    QList<KeyMappingEntry> m_listMapping;
};

}  // namespace Pellix

Q_DECLARE_INTERFACE(Pellix::CModelKeyMapping, "Pellix::CModelKeyMapping")
