// The simulated cloud's stores, devices and channels. Built in with a useful
// default; replaced by a JSON file (HalvaneSettings.h). A test host answers
// the page's business calls (channel lists, presets, recording days) from
// the same catalogue.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace halvane {

struct QualityLevel {
    int videoLevel = 0;
    int streamType = 1;
    std::string name;
    int width = 320;
    int height = 180;
    int frameRate = 15; // pictures per second of the simulated stream
};

struct Preset {
    int index = 0;
    std::string name;
};

// Which days and hours hold recordings.
struct RecordingPlan {
    // Daily recorded spans, seconds from midnight [start, end).
    std::vector<std::pair<int, int>> dailySpans{{0, 86400}};
    int fileMinutes = 60;  // length of one listed file
    int noRecordEvery = 0; // > 0: every n-th day (by day number) has none
    int noRecordOffset = 0;
    std::vector<std::string> noRecordDates; // "yyyy-MM-dd"
    int keepDays = 90;                      // nothing older
    // Daily spans of the other record sources (2, 3, ...); source 1 records dailySpans.
    std::map<int, std::vector<std::pair<int, int>>> sourceSpans;
};

struct ChannelInfo {
    std::string storeId;
    std::string serial;
    int channelNo = 1;
    std::string channelCode; // national-standard code (device class 1)
    std::string channelId;
    std::string name;
    int deviceClass = 0;
    int deviceType = 1;
    std::string deviceModel;
    bool encrypted = false;
    std::string validateCode;
    bool talk = false;
    bool ptz = false;
    bool fisheye = false; // pictures are a circular fisheye image (FisheyeScene.h)
    bool overlay = false; // pictures carry overlay data (OverlayPlan.h)
    bool sound = false;   // the stream carries an audio track (ChannelTone.h)
    bool online = true;
    std::vector<Preset> presets;
    std::vector<QualityLevel> levels;
    RecordingPlan recording;
};

struct StoreInfo {
    std::string storeId;
    std::string storeName;
};

struct RecordSegment {
    time_t start = 0; // seconds since 1970
    time_t end = 0;
    int source = 1; // record source ("FileSource")
};

class Catalogue {
public:
    // The catalogue in force (the file named in the settings, else built in).
    static std::shared_ptr<const Catalogue> Current();
    // Replaces the catalogue in force; false with a message when the file
    // cannot be read (the old catalogue stays).
    static bool LoadFile(const std::string &path, std::string *error);
    static bool LoadJson(const std::string &json, std::string *error);
    static void UseBuiltIn();
    static std::shared_ptr<const Catalogue> BuiltIn();

    const std::vector<StoreInfo> &Stores() const { return m_stores; }
    const std::vector<ChannelInfo> &Channels() const { return m_channels; }
    std::vector<const ChannelInfo *> ChannelsOfStore(const std::string &storeId) const;
    const ChannelInfo *FindChannel(const std::string &serial, int channelNo) const;
    const ChannelInfo *FindByCode(const std::string &serial, const std::string &channelCode) const;
    bool HasDevice(const std::string &serial) const;

    // Recorded files overlapping [from, to], clipped to it, in time order.
    std::vector<RecordSegment> Recordings(const ChannelInfo &channel, time_t from, time_t to) const;
    // The recordings of one record source (0 and 1: the channel's own recording).
    std::vector<RecordSegment> Recordings(const ChannelInfo &channel, time_t from, time_t to, int source) const;
    // Whether the local day that contains t has any recording.
    bool HasRecordingOn(const ChannelInfo &channel, time_t dayTime) const;
    // Capability JSON as the device details call answers it.
    std::string CapabilityJson(const ChannelInfo &channel, int currentLevel) const;
    std::string ToJson() const;

    // Current time source of the recordings ("now" bounds the recordings).
    static time_t Now();

private:
    static std::shared_ptr<Catalogue> Parse(const std::string &json, std::string *error);
    static std::shared_ptr<Catalogue> MakeBuiltIn();

    std::vector<StoreInfo> m_stores;
    std::vector<ChannelInfo> m_channels;
};

// Quality level currently set for a channel (Tesmar_SetVideoLevel); the
// channel's lowest level until one is set.
int CurrentVideoLevel(const ChannelInfo &channel);
void SetCurrentVideoLevel(const std::string &serial, int channelNo, int level);

// The last PTZ command each channel received, for hosts that show it.
struct PtzState {
    int command = -1;
    int action = -1;
    int speed = 0;
    int count = 0;
};
PtzState LastPtz(const std::string &serial, int channelNo);
void RecordPtz(const std::string &serial, int channelNo, int command, int action, int speed);

} // namespace halvane
