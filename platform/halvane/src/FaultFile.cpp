// The start-up fault file: tests that run a program in another process name
// a JSON file in HALVANE_FAULT_FILE; its faults are those of the in-process
// test interface and are set once, when the layer is first initialised.
//
//   {"latencyMs": 300, "downloadPace": 4,
//    "streams": [{"serial": "HLVN00000001", "channel": 1, "fault": "stall"}],
//    "failNextCall": [{"function": "Tesmar_StartPlayBackEx", "code": -7, "description": "..."}],
//    "failNextSearch": 3, "failNextTalk": 5}
//
// A stream entry without "channel" (or -1) covers the device; without
// "serial", every channel. A file that cannot be read or parsed changes
// nothing and says so on standard error.
#include "Faults.h"

#include "halvane/HalvaneSettings.h"

#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>

namespace halvane {
namespace faults {
namespace {

StreamFault FaultNamed(const std::string &name)
{
    if (name == "stall")
        return StreamFault::Stall;
    if (name == "break")
        return StreamFault::Break;
    return StreamFault::None;
}

void Apply(const Json::Value &root)
{
    if (root.isMember("latencyMs") && root["latencyMs"].isInt())
        SetLatencyMs(root["latencyMs"].asInt());
    if (root.isMember("downloadPace") && root["downloadPace"].isNumeric())
        SetDownloadPace(root["downloadPace"].asDouble());
    for (const Json::Value &s : root["streams"]) {
        if (!s.isObject() || !s["fault"].isString())
            continue;
        const int channel = s["channel"].isInt() ? s["channel"].asInt() : -1;
        SetStreamFault(s["serial"].isString() ? s["serial"].asString() : std::string(), channel,
                       FaultNamed(s["fault"].asString()));
    }
    for (const Json::Value &c : root["failNextCall"]) {
        if (c.isObject() && c["function"].isString() && c["code"].isInt())
            FailNextCall(c["function"].asString(), c["code"].asInt(),
                         c["description"].isString() ? c["description"].asString() : std::string());
    }
    if (root.isMember("failNextSearch") && root["failNextSearch"].isInt())
        FailNextSearch(root["failNextSearch"].asInt());
    if (root.isMember("failNextTalk") && root["failNextTalk"].isInt())
        FailNextTalk(root["failNextTalk"].asInt());
}

} // namespace

bool LoadFaultFile(const std::string &path)
{
    std::ifstream in(path);
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    if (!in || !Json::parseFromStream(builder, in, &root, &errors) || !root.isObject()) {
        std::fprintf(stderr, "halvane: fault file %s not applied %s\n", path.c_str(), errors.c_str());
        return false;
    }
    Apply(root);
    return true;
}

void LoadStartupFaultFile()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const char *path = std::getenv("HALVANE_FAULT_FILE");
        if (path && *path)
            LoadFaultFile(path);
    });
}

} // namespace faults
} // namespace halvane
