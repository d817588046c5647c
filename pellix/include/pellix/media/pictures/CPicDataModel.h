#pragma once

#include "pellix/PellixExport.h"

#include <QMap>

namespace Pellix {

class CDataItem;

// Serial number -> item of a picture list. The model never deletes an item:
// items belong to whoever created them (the picture label list deletes its own).
// Copies share the map until one of them changes.
class PELLIX_EXPORT CPicDataModel {
public:
    CPicDataModel();
    CPicDataModel(const CPicDataModel& other);
    CPicDataModel& operator=(const CPicDataModel& other);
    ~CPicDataModel();

    // Inserts, or replaces the pointer stored under the serial.
    void AddItem(unsigned int serial, CDataItem* item);
    CDataItem* GetItem(unsigned int serial) const;
    void ModifyItem(unsigned int serial, CDataItem* item);
    void DelItem(unsigned int serial);
    int GetItemNum() const;
    void ClearAll();

private:
    QMap<unsigned int, CDataItem*> m_mapItems;
};

}  // namespace Pellix
