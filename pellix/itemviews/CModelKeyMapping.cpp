/*
 * Holds an ordered list of mappings from a source column and role to a target column and role,
 * looked up by role, where a column of -1 acts as a wildcard.
 */
#include "pellix/itemviews/CModelKeyMapping.h"

namespace Pellix {

CModelKeyMapping::CModelKeyMapping() = default;
CModelKeyMapping::CModelKeyMapping(const CModelKeyMapping& other) = default;
CModelKeyMapping::CModelKeyMapping(CModelKeyMapping&& other) noexcept = default;
CModelKeyMapping& CModelKeyMapping::operator=(const CModelKeyMapping& other) = default;
CModelKeyMapping& CModelKeyMapping::operator=(CModelKeyMapping&& other) noexcept = default;
CModelKeyMapping::~CModelKeyMapping() = default;

void CModelKeyMapping::AddMapping(int sourceColumn, int sourceRole, int targetColumn, int targetRole)
{
    m_listMapping.append(KeyMappingEntry{sourceColumn, sourceRole, targetColumn, targetRole});
}

// Entries are scanned in insertion order. The first entry with the same role and column returns at
// once. Otherwise the outputs hold the last wildcard entry with that role. Example: with entries
// (-1, R → 2) then (3, R → 5), column 3 gives 5 and column 4 gives 2. When it returns false, the
// outputs are left untouched.
bool CModelKeyMapping::GetMapping(int column, int role, int& outColumn, int& outRole) const
{
    bool found = false;
    for (const KeyMappingEntry& entry : m_listMapping) {
        if (entry.iSourceRole != role) {
            continue;
        }
        if (entry.iSourceColumn == column) {
            outColumn = entry.iTargetColumn;
            outRole = entry.iTargetRole;
            return true;
        }
        if (entry.iSourceColumn == -1) {
            outColumn = entry.iTargetColumn;
            outRole = entry.iTargetRole;
            found = true;
        }
    }
    return found;
}

}  // namespace Pellix
