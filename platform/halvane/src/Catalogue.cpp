/*
 * Holds the store, device and channel catalogue that the rest of the layer queries, and a few
 * per-channel runtime values. Catalogue::Current hands out a shared, immutable catalogue. It is
 * built lazily from the HALVANE_CATALOGUE file, or from the built-in sample when that file is
 * missing or fails to parse. LoadJson, LoadFile and UseBuiltIn swap it under g_mutex, while
 * callers keep whatever snapshot they already hold. Parse and ToJson convert between JSON and the
 * channel list. Recordings derives the recording segments of any time range from each channel's
 * daily plan, so no recording data is stored. The chosen video level and last PTZ command live in
 * maps keyed by "serial/channel", which swapping catalogues leaves untouched.
 */
#include "halvane/Catalogue.h"

#include "TimeText.h"

#include <json/json.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace halvane {
namespace {

// Guards g_current, g_levels and g_ptz. The three are separate, so locking one mutex serialises
// every reader and writer of them.
std::mutex g_mutex;
// Empty until the first Current call. It is replaced as a whole pointer, so a snapshot a caller
// already took never changes under it.
std::shared_ptr<const Catalogue> g_current;
std::map<std::string, int> g_levels; // "serial/channel" -> level
// The last PTZ command per "serial/channel", filled by RecordPtz and read by LastPtz.
std::map<std::string, PtzState> g_ptz;

// Builds the map key; serial "HLVN00000001" with channel 3 gives "HLVN00000001/3".
std::string ChannelKey(const std::string &serial, int channelNo)
{
    return serial + "/" + std::to_string(channelNo);
}

// Returns the first count of the four built-in levels, from lowest to highest. Any count above 4
// still yields four.
std::vector<QualityLevel> DefaultLevels(int count)
{
    static const QualityLevel all[] = {
        {0, 2, "流畅", 320, 180}, {1, 2, "标清", 640, 360}, {2, 1, "高清", 960, 540}, {3, 1, "超清", 1280, 720}};
    return std::vector<QualityLevel>(all, all + std::min(count, 4));
}

// Emits every QualityLevel field, frameRate included, unlike the shorter entries CapabilityJson
// writes.
Json::Value LevelToJson(const QualityLevel &l)
{
    Json::Value v;
    v["videoLevel"] = l.videoLevel;
    v["streamType"] = l.streamType;
    v["videoQualityName"] = l.name;
    v["width"] = l.width;
    v["height"] = l.height;
    v["frameRate"] = l.frameRate;
    return v;
}

// A key that is missing or of another JSON type falls back to def rather than failing the parse.
int IntOf(const Json::Value &v, const char *key, int def)
{
    return v.isMember(key) && v[key].isInt() ? v[key].asInt() : def;
}
std::string TextOf(const Json::Value &v, const char *key, const std::string &def = std::string())
{
    return v.isMember(key) && v[key].isString() ? v[key].asString() : def;
}
// Accepts both true/false and integers, because ToJson writes flags as 1/0. Any other type, such
// as a string, falls back to def.
bool FlagOf(const Json::Value &v, const char *key, bool def)
{
    if (!v.isMember(key))
        return def;
    if (v[key].isBool())
        return v[key].asBool();
    if (v[key].isInt())
        return v[key].asInt() != 0;
    return def;
}

// Converts "HH:MM:SS-HH:MM:SS" to seconds since midnight. For example, "08:00:00-12:30:00" gives
// {28800, 45000}. The end may be 24:00:00 (86400), but a span may not wrap past midnight, because
// it needs start < end. Text that fails any check leaves *out untouched.
bool ParseSpan(const std::string &text, std::pair<int, int> *out)
{
    int h1, m1, s1, h2, m2, s2;
    if (std::sscanf(text.c_str(), "%d:%d:%d-%d:%d:%d", &h1, &m1, &s1, &h2, &m2, &s2) != 6)
        return false;
    const int a = h1 * 3600 + m1 * 60 + s1, b = h2 * 3600 + m2 * 60 + s2;
    if (a < 0 || b > 86400 || a >= b)
        return false;
    *out = {a, b};
    return true;
}

// Inverse of ParseSpan: {28800, 86400} prints as "08:00:00-24:00:00", which ParseSpan reads back
// to the same pair.
std::string SpanText(const std::pair<int, int> &s)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d-%02d:%02d:%02d", s.first / 3600, s.first / 60 % 60, s.first % 60,
                  s.second / 3600, s.second / 60 % 60, s.second % 60);
    return buf;
}

} // namespace

// Both HasRecordingOn and Recordings read the current time only through this call.
time_t Catalogue::Now()
{
    return time(nullptr);
}

// Builds the sample catalogue of two stores and eight devices. Returns a mutable object so the
// lines after each add can adjust the channel just appended.
std::shared_ptr<Catalogue> Catalogue::MakeBuiltIn()
{
    auto c = std::make_shared<Catalogue>();
    c->m_stores = {{"S001", "旗舰店"}, {"S002", "社区店"}};
    static const char *const kAreas[] = {"大门", "收银台", "仓库", "货架", "后门", "停车场", "办公室", "通道"};
    auto add = [&](const std::string &store, const std::string &serial, int cls, int type, const std::string &model,
                   int channels, bool encrypted, const std::string &code, int levels, bool online) {
        // Channels are numbered from 1. Their names cycle through the eight areas, so channel 9
        // reuses the first area as "大门9".
        for (int i = 1; i <= channels; ++i) {
            ChannelInfo ch;
            ch.storeId = store;
            ch.serial = serial;
            ch.channelNo = i;
            ch.deviceClass = cls;
            ch.deviceType = type;
            ch.deviceModel = model;
            ch.encrypted = encrypted;
            ch.validateCode = code;
            ch.online = online;
            ch.name = std::string(kAreas[(i - 1) % 8]) + std::to_string(i);
            ch.channelId = serial + "-" + std::to_string(i);
            if (cls == 1) {
                char buf[32];
                // Only devices of class 1 get a code. It is a fixed prefix plus the channel number
                // plus 100 times the serial's last digit, padded to seven digits. For
                // "HLVG00000005" channel 3 this gives ...0000503.
                std::snprintf(buf, sizeof buf, "3402000000132%07d", i + (serial.back() - '0') * 100);
                ch.channelCode = buf;
            }
            ch.talk = (i == 1);
            ch.ptz = (i <= 2);
            if (ch.ptz)
                ch.presets = {{1, "入口全景"}, {2, "收银区"}, {3, "货架通道"}};
            ch.levels = DefaultLevels(levels);
            // This gives a no-record day every 4, 5 or 3 days for channels 1, 2 and 3, and the
            // offset spreads the gaps over different dates.
            ch.recording.noRecordEvery = 3 + i % 3;
            ch.recording.noRecordOffset = i;
            // Every fourth channel records all day except a 08:00–08:30 gap.
            if (i % 4 == 0)
                ch.recording.dailySpans = {{0, 8 * 3600}, {8 * 3600 + 1800, 86400}};
            // The first channel also records a second source, a few hours a day.
            if (i == 1)
                ch.recording.sourceSpans[2] = {{9 * 3600, 11 * 3600}, {14 * 3600, 15 * 3600 + 1800}};
            c->m_channels.push_back(ch);
        }
    };
    add("S001", "HLVN00000001", 0, 2, "NVR-16", 16, false, "", 4, true);
    add("S001", "HLVI00000002", 0, 1, "IPC-D2", 1, true, "ABCDEF", 4, true);
    add("S001", "HLVI00000003", 0, 1, "IPC-B1", 1, true, "QWERTY", 3, true);
    // back() is the single channel just added for HLVI00000003, so only that camera gets sound.
    c->m_channels.back().sound = true;
    add("S002", "HLVN00000004", 0, 2, "NVR-16", 12, true, "HLV123", 4, true);
    add("S002", "HLVG00000005", 1, 2, "GB-NVR", 10, false, "", 3, true);
    add("S002", "HLVI00000006", 0, 1, "IPC-B1", 1, false, "", 3, false);
    // A fisheye camera, and one whose pictures carry analysis overlays.
    add("S001", "HLVF00000007", 0, 1, "IPC-F360", 1, false, "", 3, true);
    c->m_channels.back().fisheye = true;
    add("S001", "HLVA00000008", 0, 1, "IPC-AI", 1, false, "", 3, true);
    c->m_channels.back().overlay = true;
    c->m_channels.back().sound = true;
    return c;
}

std::shared_ptr<const Catalogue> Catalogue::BuiltIn()
{
    // Built once on first use and then shared, read-only, by every caller and by Current.
    static std::shared_ptr<const Catalogue> builtIn = MakeBuiltIn();
    return builtIn;
}

// The first call chooses the catalogue. A HALVANE_CATALOGUE file that cannot be read or parsed
// leaves the built-in catalogue in place, and the parse error is dropped. Later calls return that
// same snapshot until a Load or UseBuiltIn call replaces it.
std::shared_ptr<const Catalogue> Catalogue::Current()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_current) {
        g_current = BuiltIn();
        if (const char *path = getenv("HALVANE_CATALOGUE")) {
            std::ifstream in(path, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            std::string error;
            if (in)
                if (auto parsed = Parse(ss.str(), &error))
                    g_current = parsed;
        }
    }
    return g_current;
}

// Parses outside the lock, so a bad document leaves the current catalogue in place and readers are
// not blocked while parsing.
bool Catalogue::LoadJson(const std::string &json, std::string *error)
{
    auto parsed = Parse(json, error);
    if (!parsed)
        return false;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_current = parsed;
    return true;
}

bool Catalogue::LoadFile(const std::string &path, std::string *error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = "cannot open " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return LoadJson(ss.str(), error);
}

void Catalogue::UseBuiltIn()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_current = BuiltIn();
}

// Fails as a whole, returning null with *error set, when the text is not an object or has no
// "stores" array. It also fails when a store lacks storeId, a device lacks deviceSerial, or a
// channel ends with no quality levels. Store entries that are not objects and span strings
// ParseSpan rejects are skipped silently.
std::shared_ptr<Catalogue> Catalogue::Parse(const std::string &json, std::string *error)
{
    auto fail = [error](const std::string &what) {
        if (error)
            *error = what;
        return std::shared_ptr<Catalogue>();
    };
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errs;
    std::istringstream in(json);
    if (!Json::parseFromStream(builder, in, &root, &errs) || !root.isObject())
        return fail("catalogue is not a JSON object: " + errs);
    if (!root["stores"].isArray())
        return fail("catalogue has no \"stores\" array");
    auto c = std::make_shared<Catalogue>();
    std::vector<QualityLevel> defaultLevels = DefaultLevels(4);
    // A "qualityLevels" array replaces the built-in table entirely. An empty array therefore
    // leaves no levels, and Parse then fails at the first channel.
    if (root["qualityLevels"].isArray()) {
        defaultLevels.clear();
        for (const auto &l : root["qualityLevels"]) {
            QualityLevel q;
            q.videoLevel = IntOf(l, "videoLevel", 0);
            q.streamType = IntOf(l, "streamType", 1);
            q.name = TextOf(l, "videoQualityName");
            // Clamps and then rounds down to even: 1921 gives 1920, 641 gives 640, and 5 gives 16.
            q.width = std::clamp(IntOf(l, "width", 320), 16, 1920) & ~1;
            q.height = std::clamp(IntOf(l, "height", 180), 16, 1088) & ~1;
            q.frameRate = std::clamp(IntOf(l, "frameRate", 15), 1, 60);
            defaultLevels.push_back(q);
        }
    }
    for (const auto &s : root["stores"]) {
        if (!s.isObject())
            continue;
        StoreInfo store{TextOf(s, "storeId"), TextOf(s, "storeName")};
        if (store.storeId.empty())
            return fail("a store has no storeId");
        c->m_stores.push_back(store);
        // Device fields are copied into each of the device's channels, since the catalogue stores
        // only channels. A device with no channels leaves no trace.
        for (const auto &d : s["devices"]) {
            const std::string serial = TextOf(d, "deviceSerial");
            if (serial.empty())
                return fail("a device has no deviceSerial");
            for (const auto &chv : d["channels"]) {
                ChannelInfo ch;
                ch.storeId = store.storeId;
                ch.serial = serial;
                ch.deviceClass = IntOf(d, "deviceClass", 0);
                ch.deviceType = IntOf(d, "deviceType", 1);
                ch.deviceModel = TextOf(d, "deviceModel");
                ch.encrypted = FlagOf(d, "isEncrypt", false);
                ch.validateCode = TextOf(d, "validateCode");
                ch.online = FlagOf(d, "online", true);
                ch.channelNo = IntOf(chv, "channelNo", 1);
                ch.channelCode = TextOf(chv, "channelCode");
                ch.channelId = TextOf(chv, "channelId", serial + "-" + std::to_string(ch.channelNo));
                ch.name = TextOf(chv, "channelName");
                ch.talk = FlagOf(chv, "support_talk", false);
                ch.ptz = FlagOf(chv, "support_ptz", false);
                ch.fisheye = FlagOf(chv, "fisheye", false);
                ch.overlay = FlagOf(chv, "overlay", false);
                ch.sound = FlagOf(chv, "sound", false);
                for (const auto &p : chv["presets"])
                    ch.presets.push_back({IntOf(p, "index", 0), TextOf(p, "name")});
                ch.levels = defaultLevels;
                // A channel's "levels" lists videoLevel numbers, taken in the channel's order and
                // looked up in the table. With table levels 0–3, [3, 1, 9] gives levels 3 and 1; 9
                // is ignored. If nothing matches, the channel keeps the whole table.
                if (chv["levels"].isArray()) {
                    std::vector<QualityLevel> own;
                    for (const auto &lv : chv["levels"])
                        for (const auto &q : defaultLevels)
                            if (lv.isInt() && q.videoLevel == lv.asInt())
                                own.push_back(q);
                    if (!own.empty())
                        ch.levels = own;
                }
                const Json::Value &r = chv["recording"];
                if (r.isObject()) {
                    if (r["dailySpans"].isArray()) {
                        ch.recording.dailySpans.clear();
                        for (const auto &sp : r["dailySpans"]) {
                            std::pair<int, int> span;
                            if (sp.isString() && ParseSpan(sp.asString(), &span))
                                ch.recording.dailySpans.push_back(span);
                        }
                    }
                    // These limits apply only when a "recording" object is present: files are at
                    // least 1 minute (default 60), and keepDays defaults to 90.
                    ch.recording.fileMinutes = std::max(1, IntOf(r, "fileMinutes", 60));
                    ch.recording.noRecordEvery = std::max(0, IntOf(r, "noRecordEvery", 0));
                    ch.recording.noRecordOffset = IntOf(r, "noRecordOffset", 0);
                    ch.recording.keepDays = std::max(0, IntOf(r, "keepDays", 90));
                    for (const auto &nd : r["noRecordDates"])
                        if (nd.isString())
                            ch.recording.noRecordDates.push_back(nd.asString());
                    const Json::Value &sources = r["sources"];
                    if (sources.isObject())
                        for (const auto &name : sources.getMemberNames()) {
                            // Source keys are decimal strings such as "2". Source 1 is dailySpans,
                            // so keys below 2 and keys atoi cannot read (which give 0) are
                            // skipped.
                            const int source = std::atoi(name.c_str());
                            if (source < 2 || !sources[name].isArray())
                                continue;
                            auto &spans = ch.recording.sourceSpans[source];
                            for (const auto &sp : sources[name]) {
                                std::pair<int, int> span;
                                if (sp.isString() && ParseSpan(sp.asString(), &span))
                                    spans.push_back(span);
                            }
                        }
                }
                if (ch.levels.empty())
                    return fail("channel without quality levels: " + ch.channelId);
                c->m_channels.push_back(ch);
            }
        }
    }
    return c;
}

// Groups channels back into stores and devices, the shape Parse reads. Channels whose storeId
// matches no store are left out. Each device's fields come from its first channel in catalogue
// order.
std::string Catalogue::ToJson() const
{
    Json::Value root;
    Json::Value stores(Json::arrayValue);
    for (const StoreInfo &s : m_stores) {
        Json::Value sv;
        sv["storeId"] = s.storeId;
        sv["storeName"] = s.storeName;
        std::map<std::string, Json::Value> devices;
        // A std::map would list devices sorted by serial. This vector keeps them in the order they
        // first appear.
        std::vector<std::string> order;
        for (const ChannelInfo &ch : m_channels) {
            if (ch.storeId != s.storeId)
                continue;
            if (!devices.count(ch.serial)) {
                Json::Value d;
                d["deviceSerial"] = ch.serial;
                d["deviceClass"] = ch.deviceClass;
                d["deviceType"] = ch.deviceType;
                d["deviceModel"] = ch.deviceModel;
                d["isEncrypt"] = ch.encrypted ? 1 : 0;
                d["validateCode"] = ch.validateCode;
                d["online"] = ch.online ? 1 : 0;
                d["channels"] = Json::Value(Json::arrayValue);
                devices[ch.serial] = d;
                order.push_back(ch.serial);
            }
            Json::Value cv;
            cv["channelNo"] = ch.channelNo;
            cv["channelCode"] = ch.channelCode;
            cv["channelId"] = ch.channelId;
            cv["channelName"] = ch.name;
            cv["support_talk"] = ch.talk ? 1 : 0;
            cv["support_ptz"] = ch.ptz ? 1 : 0;
            if (ch.fisheye)
                cv["fisheye"] = 1;
            if (ch.overlay)
                cv["overlay"] = 1;
            if (ch.sound)
                cv["sound"] = 1;
            cv["presets"] = Json::Value(Json::arrayValue);
            for (const Preset &p : ch.presets) {
                Json::Value pv;
                pv["index"] = p.index;
                pv["name"] = p.name;
                cv["presets"].append(pv);
            }
            cv["levels"] = Json::Value(Json::arrayValue);
            for (const QualityLevel &l : ch.levels)
                cv["levels"].append(l.videoLevel);
            Json::Value r;
            r["dailySpans"] = Json::Value(Json::arrayValue);
            for (const auto &sp : ch.recording.dailySpans)
                r["dailySpans"].append(SpanText(sp));
            r["fileMinutes"] = ch.recording.fileMinutes;
            r["noRecordEvery"] = ch.recording.noRecordEvery;
            r["noRecordOffset"] = ch.recording.noRecordOffset;
            r["keepDays"] = ch.recording.keepDays;
            r["noRecordDates"] = Json::Value(Json::arrayValue);
            for (const auto &d : ch.recording.noRecordDates)
                r["noRecordDates"].append(d);
            if (!ch.recording.sourceSpans.empty()) {
                Json::Value sources(Json::objectValue);
                for (const auto &entry : ch.recording.sourceSpans) {
                    Json::Value spans(Json::arrayValue);
                    for (const auto &sp : entry.second)
                        spans.append(SpanText(sp));
                    sources[std::to_string(entry.first)] = spans;
                }
                r["sources"] = sources;
            }
            cv["recording"] = r;
            devices[ch.serial]["channels"].append(cv);
        }
        Json::Value dl(Json::arrayValue);
        for (const auto &serial : order)
            dl.append(devices[serial]);
        sv["devices"] = dl;
        stores.append(sv);
    }
    root["stores"] = stores;
    // The top-level quality table is always the four built-in levels. Each channel lists only
    // videoLevel numbers, which Parse matches against that table.
    Json::Value levels(Json::arrayValue);
    for (const QualityLevel &l : DefaultLevels(4))
        levels.append(LevelToJson(l));
    root["qualityLevels"] = levels;
    Json::StreamWriterBuilder w;
    w["indentation"] = " ";
    w["emitUTF8"] = true;
    return Json::writeString(w, root);
}

// The pointers point into this catalogue, so they stay valid only while the caller holds this
// catalogue's shared_ptr.
std::vector<const ChannelInfo *> Catalogue::ChannelsOfStore(const std::string &storeId) const
{
    std::vector<const ChannelInfo *> out;
    for (const ChannelInfo &ch : m_channels)
        if (ch.storeId == storeId)
            out.push_back(&ch);
    return out;
}

const ChannelInfo *Catalogue::FindChannel(const std::string &serial, int channelNo) const
{
    for (const ChannelInfo &ch : m_channels)
        if (ch.serial == serial && ch.channelNo == channelNo)
            return &ch;
    return nullptr;
}

// An empty code never matches, so channels without a channelCode cannot be found by passing "".
const ChannelInfo *Catalogue::FindByCode(const std::string &serial, const std::string &code) const
{
    for (const ChannelInfo &ch : m_channels)
        if (ch.serial == serial && !code.empty() && ch.channelCode == code)
            return &ch;
    return nullptr;
}

bool Catalogue::HasDevice(const std::string &serial) const
{
    for (const ChannelInfo &ch : m_channels)
        if (ch.serial == serial)
            return true;
    return false;
}

// A day has recordings only if it is within keepDays before today, and not in the future. It must
// not be a listed no-record date or a periodic no-record day. It also needs at least one daily
// span, and this last check applies even when the caller asks about another source.
bool Catalogue::HasRecordingOn(const ChannelInfo &channel, time_t dayTime) const
{
    const time_t midnight = LocalMidnight(dayTime);
    const time_t now = Now();
    if (midnight > now || midnight < LocalMidnight(now) - time_t(channel.recording.keepDays) * 86400)
        return false;
    const RecordingPlan &plan = channel.recording;
    // The first ten characters of FormatLocal's text are compared as-is with the noRecordDates
    // strings.
    const std::string date = FormatLocal(midnight).substr(0, 10);
    if (std::find(plan.noRecordDates.begin(), plan.noRecordDates.end(), date) != plan.noRecordDates.end())
        return false;
    if (plan.noRecordEvery > 0) {
        const long day = LocalDayNumber(midnight);
        // The second modulo keeps the result non-negative when day + offset is negative. For
        // example, every=3, offset=1 and day 20000 give 20001 % 3 == 0, so that day has no
        // recording.
        if (((day + plan.noRecordOffset) % plan.noRecordEvery + plan.noRecordEvery) % plan.noRecordEvery == 0)
            return false;
    }
    return !plan.dailySpans.empty();
}

std::vector<RecordSegment> Catalogue::Recordings(const ChannelInfo &channel, time_t from, time_t to) const
{
    return Recordings(channel, from, to, 1);
}

// Source 1 uses dailySpans. Sources below 1 are treated as 1, and any other source must appear in
// sourceSpans or the result is empty. The range ends at the current time, so the future yields
// nothing.
std::vector<RecordSegment> Catalogue::Recordings(const ChannelInfo &channel, time_t from, time_t to, int source) const
{
    std::vector<RecordSegment> out;
    if (source < 1)
        source = 1;
    const auto other = channel.recording.sourceSpans.find(source);
    if (source > 1 && other == channel.recording.sourceSpans.end())
        return out;
    const auto &spans = source == 1 ? channel.recording.dailySpans : other->second;
    const time_t now = Now();
    if (to > now)
        to = now;
    if (from >= to)
        return out;
    const int fileSeconds = channel.recording.fileMinutes * 60;
    // Adding 36 hours to a local midnight and rounding down lands on the next local midnight, even
    // across 23- or 25-hour days.
    for (time_t day = LocalMidnight(from); day <= to; day = LocalMidnight(day + 36 * 3600)) {
        if (!HasRecordingOn(channel, day))
            continue;
        for (const auto &span : spans) {
            const time_t spanStart = LocalTimeOfDay(day, span.first);
            const time_t spanEnd = LocalTimeOfDay(day, span.second);
            // Each span is cut into fileMinutes-long files and every piece is clipped to [from,
            // to). For example, span 00:00–08:00 with 60-minute files yields eight one-hour
            // segments, and with to at 03:20 only three full ones and a 20-minute one.
            for (time_t s = spanStart; s < spanEnd; s += fileSeconds) {
                const time_t e = std::min<time_t>(s + fileSeconds, spanEnd);
                const time_t a = std::max(s, from), b = std::min(e, to);
                if (a < b)
                    out.push_back({a, b, source});
            }
        }
    }
    return out;
}

// currentLevel is reported as given and is not checked against the channel's levels.
std::string Catalogue::CapabilityJson(const ChannelInfo &ch, int currentLevel) const
{
    Json::Value v;
    // live, playback and download are always listed; talk and PTZ/preset are added only when the
    // channel supports them.
    std::string caps = "live,playback,download";
    if (ch.talk)
        caps += ",talk";
    if (ch.ptz)
        caps += ",ptz,preset";
    v["capability"] = caps;
    v["devSerial"] = ch.serial;
    v["download"] = 1;
    v["support_quickplay_way"] = 1;
    v["channelNo"] = ch.channelNo;
    v["videoLevel"] = currentLevel;
    v["isEncrypt"] = ch.encrypted ? 1 : 0;
    v["type"] = ch.deviceType;
    v["support_talk"] = ch.talk ? 1 : 0;
    v["support_ptz"] = ch.ptz ? 1 : 0;
    v["ptz_top_bottom"] = ch.ptz ? 1 : 0;
    v["ptz_left_right"] = ch.ptz ? 1 : 0;
    v["ptz_preset"] = ch.ptz && !ch.presets.empty() ? 1 : 0;
    Json::Value q(Json::arrayValue);
    for (const QualityLevel &l : ch.levels) {
        Json::Value e;
        e["videoLevel"] = l.videoLevel;
        e["streamType"] = l.streamType;
        e["videoQualityName"] = l.name;
        q.append(e);
    }
    v["videoQualityInfos"] = q;
    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    w["emitUTF8"] = true;
    return Json::writeString(w, v);
}

// The level set by SetCurrentVideoLevel wins. Otherwise it is the channel's first level, or 0 if
// the channel has none.
int CurrentVideoLevel(const ChannelInfo &channel)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_levels.find(ChannelKey(channel.serial, channel.channelNo));
    if (it != g_levels.end())
        return it->second;
    return channel.levels.empty() ? 0 : channel.levels.front().videoLevel;
}

// The level is stored without checking it against the channel's levels or the catalogue.
void SetCurrentVideoLevel(const std::string &serial, int channelNo, int level)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_levels[ChannelKey(serial, channelNo)] = level;
}

// A channel that has never been sent a command gets a default-constructed PtzState.
PtzState LastPtz(const std::string &serial, int channelNo)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_ptz.find(ChannelKey(serial, channelNo));
    return it == g_ptz.end() ? PtzState() : it->second;
}

// Only the most recent command is kept, and count grows by one with every call.
void RecordPtz(const std::string &serial, int channelNo, int command, int action, int speed)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    PtzState &s = g_ptz[ChannelKey(serial, channelNo)];
    s.command = command;
    s.action = action;
    s.speed = speed;
    ++s.count;
}

} // namespace halvane
