/*
 * Table of data items keyed by serial number, holding raw pointers. Removing or clearing entries
 * drops them from the map without deleting the items.
 */
#include "pellix/media/pictures/CPicDataModel.h"

namespace Pellix {

CPicDataModel::CPicDataModel() = default;
CPicDataModel::CPicDataModel(const CPicDataModel& other) = default;
CPicDataModel& CPicDataModel::operator=(const CPicDataModel& other) = default;
CPicDataModel::~CPicDataModel() = default;

void CPicDataModel::AddItem(unsigned int serial, CDataItem* item) { m_mapItems.insert(serial, item); }

// Gives null for a serial that is not in the table.
CDataItem* CPicDataModel::GetItem(unsigned int serial) const { return m_mapItems.value(serial, nullptr); }

// Insert replaces the entry for an existing serial, so modifying works the same as adding.
void CPicDataModel::ModifyItem(unsigned int serial, CDataItem* item) { AddItem(serial, item); }

void CPicDataModel::DelItem(unsigned int serial) { m_mapItems.remove(serial); }

int CPicDataModel::GetItemNum() const { return m_mapItems.size(); }

void CPicDataModel::ClearAll() { m_mapItems.clear(); }

}  // namespace Pellix
