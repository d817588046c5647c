// Feeds arbitrary bytes through the envelope split and every argument parser.
#include "CParamParse.h"

#include "stCaptureParam.h"
#include "stInitParam.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Splits each input into an event name and argument text, then runs every argument parser over
// both the split text and the raw bytes. It aborts when a successful capture parse yields a serial
// containing a slash, or when the volume or the second command parameter falls outside the bounds
// checked below.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Runs once per process, setting the environment before any parser logs. Because setenv is
    // called with overwrite 0, values already given to the run are kept.
    static const bool quiet = [] {
        setenv("TRESSIC_CONSOLE", "off", 0);
        // A log folder of this run's own, gone when the run ends.
        static std::string logs = (std::filesystem::temp_directory_path() / "webproto_fuzz_logs-XXXXXX").string();
        (void)!mkdtemp(&logs[0]);
        // mkdtemp replaces the trailing X characters in place, so logs names the created folder,
        // which is removed at exit with errors ignored.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(logs, ignored);
        });
        setenv("TRESSIC_LOG_DIR", logs.c_str(), 0);
        return true;
    }();
    (void)quiet;

    const std::string input(reinterpret_cast<const char *>(data), size);
    std::string name, args;
    CParamParse::ParseWebRequest(input, name, args);

    // Both the split argument text and the raw input, as pipe commands carry it.
    for (const QString &text : {QString::fromStdString(args), QString::fromUtf8(input.data(), int(input.size()))}) {
        stInitParam init;
        CParamParse::ParseInitParam(text, &init);
        stCaptureParam capture;
        if (CParamParse::ParseCaptureParam(text, &capture) && capture.deviceSerial.contains('/'))
            std::abort();
        stCameraInfo cam;
        CParamParse::ParsePreviewParam(text, &cam);
        CParamParse::ParsePlaybackParam(text, &cam);
        stChannelPageParam pool;
        CParamParse::ParsePoolPlayParam(text, &pool);
        int n = 0;
        CParamParse::ParseChangeModel(text, &n);
        CParamParse::ParseShowMainTool(text, &n);
        CParamParse::ParseShowSmallTool(text, &n);
        CParamParse::ParseSetLayout(text, &n);
        stOrderTypeParam order;
        CParamParse::ParseChangePosType(text, &order);
        stCmd cmd;
        CParamParse::ParseVolumeParam(text, &cmd);
        // After any input the volume must lie within 0 to 100.
        if (cmd.iVolume < 0 || cmd.iVolume > 100)
            std::abort();
        CParamParse::ParseTalkParam(text, &cmd);
        std::vector<stTimeEventInfo> events;
        CParamParse::ParseTimeRecordOrders(text, &cmd, events);
        // After any input the second parameter may hold at most 16 characters.
        if (cmd.strParam2.size() > 16)
            std::abort();
    }
    return 0;
}
