// One PTZ preset of a channel.
#pragma once

#include <QMetaType>
#include <QString>
#include <map>

struct stPresetInfo {
    QString presetId;
    QString channelId;
    QString presetName;
    int presetIndex = -1; // -1: no preset
    QString deviceSerial; // filled by the main window
    QString channelCode;  // filled by the main window
    int isPark = 0;       // 1: the keep-watch position
};

// Presets keyed by their position in the preset-list answer (0, 1, 2, ...),
// not by their preset index.
typedef std::map<int, stPresetInfo> PresetInfoMap;

Q_DECLARE_METATYPE(stPresetInfo)
