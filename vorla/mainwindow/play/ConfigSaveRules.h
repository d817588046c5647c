// What the settings dialog writes, without the dialog: the five common
// alarm-type slots filled from the ticked types, and the usage events of a
// save (only for settings that really change).
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class ConfigSaveRules {
public:
    static constexpr int kSlotCount = 5;
    // Usage events of a save, in the order they are added.
    static constexpr int kPickSnapFolder = 91;
    static constexpr int kPickRecordFolder = 92;
    static constexpr int kPickSound = 93;
    static constexpr int kPickAlarmTypes = 94;

    // Group and key of slot `index` (0 to 4) in the settings file.
    static QString Group() { return QStringLiteral("Alarmtype"); }
    static QString SlotKey(int index) { return QStringLiteral("chk%1").arg(index); }

    // Slot values for the ticked type codes in list order: the first five
    // codes, "0" for each empty slot. Always kSlotCount values.
    static QStringList SlotValues(const QStringList &tickedTypes);

    struct Change {
        // The line edits' texts (empty: untouched, the stored folder stays).
        QString picFolder, storedPicFolder;
        QString videoFolder, storedVideoFolder;
        bool soundBefore = false, soundNew = false;
        // Slot values as stored before (empty counts as "0") and as saved.
        QStringList storedSlots, newSlots;
    };
    // The usage events of a save, only for settings it really changes:
    // folders compared case-sensitively, an empty text changes nothing.
    static std::vector<int> Picks(const Change &change);
    // Sound after a save: off unless only "on" is selected.
    static bool SoundChoice(bool openSelected, bool closeSelected) { return !closeSelected && openSelected; }
};
