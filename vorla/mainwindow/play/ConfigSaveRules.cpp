/*
 * Builds the slot values saved for the ticked alarm types, and lists which settings a change
 * touches by comparing the new values with the stored ones.
 */
#include "ConfigSaveRules.h"

// Pads to kSlotCount with "0"; ticked types beyond kSlotCount are dropped.
QStringList ConfigSaveRules::SlotValues(const QStringList &tickedTypes)
{
    QStringList values;
    for (int i = 0; i < kSlotCount; ++i)
        values << (i < tickedTypes.size() ? tickedTypes.at(i) : QStringLiteral("0"));
    return values;
}

namespace {
// Missing and empty entries both become "0", so a short stored list and the same list padded with
// zeros compare equal.
QStringList Normalised(const QStringList &list)
{
    QStringList values;
    for (int i = 0; i < ConfigSaveRules::kSlotCount; ++i) {
        const QString v = i < list.size() ? list.at(i) : QString();
        values << (v.isEmpty() ? QStringLiteral("0") : v);
    }
    return values;
}
} // namespace

std::vector<int> ConfigSaveRules::Picks(const Change &change)
{
    std::vector<int> picks;
    // An empty new folder is never a pick, even when a folder was stored before.
    if (!change.picFolder.isEmpty() && change.picFolder != change.storedPicFolder)
        picks.push_back(kPickSnapFolder);
    if (!change.videoFolder.isEmpty() && change.videoFolder != change.storedVideoFolder)
        picks.push_back(kPickRecordFolder);
    if (change.soundNew != change.soundBefore)
        picks.push_back(kPickSound);
    if (Normalised(change.storedSlots) != Normalised(change.newSlots))
        picks.push_back(kPickAlarmTypes);
    return picks;
}
