// A test catalogue of one store with one recorder whose channels record all
// day, every day: what the play-window tests need, and nothing that fails.
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace e2e {

// The serial names the device and prefixes each channel id.
struct AllDayStore {
    QString storeId;
    QString storeName;
    QString serial;
    QString deviceModel;
    QString channelName; // "%1" takes the channel number
    // Zero or less leaves the device with an empty channels array.
    int channels = 4;
};

inline QByteArray AllDayCatalogue(const AllDayStore &s)
{
    QJsonArray channels;
    // Numbers run from 1: serial "S1" with 2 channels gives ids "S1-1" and "S1-2", each recording
    // 00:00:00-23:59:59 daily with nothing excluded.
    for (int no = 1; no <= s.channels; ++no)
        channels.append(QJsonObject{{"channelCode", ""},
                                    {"channelId", QStringLiteral("%1-%2").arg(s.serial).arg(no)},
                                    {"channelName", s.channelName.arg(no)},
                                    {"channelNo", no},
                                    {"levels", QJsonArray{0}},
                                    {"presets", QJsonArray{}},
                                    {"recording", QJsonObject{{"dailySpans", QJsonArray{"00:00:00-23:59:59"}},
                                                              {"fileMinutes", 60},
                                                              {"keepDays", 30},
                                                              {"noRecordDates", QJsonArray{}},
                                                              {"noRecordEvery", 0},
                                                              {"noRecordOffset", 0}}},
                                    {"support_ptz", 1},
                                    {"support_talk", 0}});
    const QJsonObject device{{"deviceClass", 0},         {"deviceModel", s.deviceModel},
                             {"deviceSerial", s.serial}, {"deviceType", 2},
                             {"isEncrypt", 0},           {"online", 1},
                             {"validateCode", ""},       {"channels", channels}};
    // One quality level; its videoLevel 0 is the value each channel lists under levels.
    const QJsonArray levels{QJsonObject{
        {"height", 180}, {"streamType", 2}, {"videoLevel", 0}, {"videoQualityName", "流畅"}, {"width", 320}}};
    const QJsonObject store{{"storeId", s.storeId}, {"storeName", s.storeName}, {"devices", QJsonArray{device}}};
    // The default indented JSON, as bytes ready to be written to the catalogue file.
    return QJsonDocument(QJsonObject{{"qualityLevels", levels}, {"stores", QJsonArray{store}}}).toJson();
}

} // namespace e2e
