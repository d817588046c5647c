/*
 * Holds one layout read from the layout file: its name, split type, window count, row and column
 * stretch texts and the list of element items, each with a position and a span. Items are stored
 * by value in a vector; GetElementItem and GetElementItems hand out pointers into it for reading
 * and editing in place.
 */
#include "pellix/media/layouts/CLayoutElementConfig.h"

namespace Pellix {

CLayoutElementConfig::CLayoutElementConfig() = default;
CLayoutElementConfig::CLayoutElementConfig(const CLayoutElementConfig& other) = default;
CLayoutElementConfig& CLayoutElementConfig::operator=(const CLayoutElementConfig& other) = default;
CLayoutElementConfig::~CLayoutElementConfig() { m_vecElementItems.clear(); }

void CLayoutElementConfig::SetLayoutName(const QString& name) { m_strLayoutName = name; }
const QString& CLayoutElementConfig::GetLayoutName() const { return m_strLayoutName; }
void CLayoutElementConfig::SetLayoutSplitType(struSplitTypeData::SplitType type) { m_eSplitType = type; }
struSplitTypeData::SplitType CLayoutElementConfig::GetLayoutSplitType() const { return m_eSplitType; }
void CLayoutElementConfig::SetLayoutWndCount(int count) { m_iWndCount = count; }
int CLayoutElementConfig::GetLayoutWndCount() const { return m_iWndCount; }
void CLayoutElementConfig::SetLayoutRowstretch(const QString& stretch) { m_strRowStretch = stretch; }
const QString& CLayoutElementConfig::GetLayoutRowstretch() const { return m_strRowStretch; }
void CLayoutElementConfig::SetLayoutColumnstretch(const QString& stretch) { m_strColumnStretch = stretch; }
const QString& CLayoutElementConfig::GetLayoutColumnstretch() const { return m_strColumnStretch; }

void CLayoutElementConfig::AddElementItem(struLayoutElementData item) { m_vecElementItems.append(item); }

// A negative int passed in wraps to a large unsigned value and fails the range check; the pointer
// is good only until the vector next changes size.
struLayoutElementData* CLayoutElementConfig::GetElementItem(unsigned int index)
{
    if (index >= static_cast<unsigned int>(m_vecElementItems.size())) {
        return nullptr;
    }
    return &m_vecElementItems[static_cast<int>(index)];
}

void CLayoutElementConfig::RemoveElementItem(unsigned int index)
{
    // Out-of-range indices are ignored.
    if (index < static_cast<unsigned int>(m_vecElementItems.size())) {
        m_vecElementItems.remove(static_cast<int>(index));
    }
}

QVector<struLayoutElementData>* CLayoutElementConfig::GetElementItems() { return &m_vecElementItems; }
void CLayoutElementConfig::Clear() { m_vecElementItems.clear(); }
int CLayoutElementConfig::Size() const { return m_vecElementItems.size(); }

// Cells covered by all items: one 2 by 2 item and five 1 by 1 items give 9.
int CLayoutElementConfig::GetLayoutVirtualWndCount() const
{
    int count = 0;
    for (const struLayoutElementData& item : m_vecElementItems) {
        count += item.rowSpan * item.columnSpan;
    }
    return count;
}

}  // namespace Pellix
