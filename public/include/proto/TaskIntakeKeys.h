// The keys the download window reads from a task request of the video
// program: their JSON type and whether a request must carry them, may leave
// them out (a default is taken) or may send them to no effect. The intake
// reads its text keys from this table; the sender's tests check a built
// request against it.
#pragma once

#include <cstddef>

namespace download_intake {

enum class KeyType { Text, Integer, Boolean, Array };
enum class KeyUse {
    Required,  // empty or missing: the request is refused
    Defaulted, // missing: the default is taken
    Ignored    // read from elsewhere or fixed by the receiver
};

struct IntakeKey {
    const char *name;
    KeyType type;
    KeyUse use;
};

inline constexpr IntakeKey kIntakeKeys[] = {
    {"AppKey", KeyType::Text, KeyUse::Required},           {"AccessToken", KeyType::Text, KeyUse::Required},
    {"strStartTime", KeyType::Text, KeyUse::Defaulted},    {"strEndTime", KeyType::Text, KeyUse::Defaulted},
    {"strSafeKey", KeyType::Text, KeyUse::Defaulted},      {"strDeviceSerial", KeyType::Text, KeyUse::Defaulted},
    {"strChannelName", KeyType::Text, KeyUse::Defaulted},  {"strStoreName", KeyType::Text, KeyUse::Defaulted},
    {"strDownloadPath", KeyType::Text, KeyUse::Defaulted}, {"strTaskIndex", KeyType::Text, KeyUse::Defaulted},
    {"strPlatid", KeyType::Text, KeyUse::Defaulted},       {"strGBChannelCode", KeyType::Text, KeyUse::Defaulted},
    {"strUserName", KeyType::Text, KeyUse::Defaulted},     {"iChannelNo", KeyType::Integer, KeyUse::Defaulted},
    {"videoType", KeyType::Integer, KeyUse::Defaulted},    {"deviceClass", KeyType::Integer, KeyUse::Defaulted},
    {"bOpenWater", KeyType::Boolean, KeyUse::Defaulted},   {"Width", KeyType::Integer, KeyUse::Defaulted},
    {"Height", KeyType::Integer, KeyUse::Defaulted},       {"LimitTime", KeyType::Array, KeyUse::Defaulted},
    {"iWndIndex", KeyType::Integer, KeyUse::Ignored},      {"QUVEXAuthAddr", KeyType::Text, KeyUse::Ignored},
    {"QUVEXPlatAddr", KeyType::Text, KeyUse::Ignored},     {"bSupportFastDownload", KeyType::Boolean, KeyUse::Ignored},
};

} // namespace download_intake
