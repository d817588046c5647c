// Feeds arbitrary bytes through the device XML readers, the SDK JSON readers
// and the readers of the page's REST results.
#include "CBusiness.h"
#include "CParamParse.h"
#include "CTransRequestTracker.h"

#include <QLoggingCategory>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One-time set-up at the first input, kept in a static initialised by a lambda.
    static const bool quiet = [] {
        // An overwrite flag of 0 lets values already in the environment take precedence over
        // these.
        setenv("TRESSIC_CONSOLE", "off", 0);
        // A log folder of this run's own, gone when the run ends.
        static std::string logs =
            (std::filesystem::temp_directory_path() / "webproto_answers_fuzz_logs-XXXXXX").string();
        (void)!mkdtemp(&logs[0]);
        // The temporary log folder is removed at process exit, and errors are ignored.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(logs, ignored);
        });
        setenv("TRESSIC_LOG_DIR", logs.c_str(), 0);
        // Qt debug output of the webproto categories is switched off.
        QLoggingCategory::setFilterRules(QStringLiteral("vorla.webproto.*.debug=false"));
        return true;
    }();
    (void)quiet;

    // Bytes that are not valid UTF-8 still give a QString, so every reader gets a text to work on.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<int>(size));

    // These readers only need to survive the input; their results are discarded.
    CParamParse::ParseCorridorResponse(text);
    CParamParse::ParsePosition3DResponse(text);
    CParamParse::ParseCorridorXml(text);
    CParamParse::ParseCapabilitiesXml(text);

    // Both modes of the record list reader are run on the same text.
    for (const bool merge : {false, true}) {
        RecordFrameVector frames;
        if (CParamParse::ParseRecordFileList(text, &frames, merge))
            for (const auto &f : frames)
                if (f.tStartTime < 0 || f.tEndTime < 0)
                    std::abort(); // a time that did not read must never become a segment
    }
    stDevDetailInfo info;
    // Parsing twice into the same struct must give as many video quality entries as one parse into
    // a fresh struct. A second parse must replace the list, not append to it.
    if (CParamParse::ParseDeviceCapability(text, &info) && CParamParse::ParseDeviceCapability(text, &info)) {
        stDevDetailInfo once;
        CParamParse::ParseDeviceCapability(text, &once);
        if (once.videoQualityInfos.size() != info.videoQualityInfos.size())
            std::abort();
    }
    CParamParse::ParseApiCode(text);

    // Both as a "TransFunctionResult" argument text and as a bare response.
    QString callBack, majorKey, response;
    // callBack is taken from the text here and is used below to register a request.
    CParamParse::ParseTransResult(text, callBack, majorKey, response);
    CParamParse::ParseTransRequest(text);
    // A fresh tracker has nothing pending, so no text may be accepted.
    CTransRequestTracker tracker;
    if (tracker.Accept(text))
        std::abort(); // nothing is pending
    const QString url = CParamParse::ParseTransRequest(text);
    tracker.Register(callBack, url);
    // Whenever both parsers yield non-empty values, Accept must find that same pair in the text's
    // request object.
    if (!callBack.isEmpty() && !url.isEmpty() && !tracker.Accept(text))
        std::abort();
    // Each answer reader is tried on the extracted response and on the raw text.
    for (const QString &r : {response, text}) {
        stTransResponseBase result;
        CParamParse::ParseResultCode(r, result);
        CParamParse::ParseManualWiperResult(r);
        stChannelPageInfo channels;
        CParamParse::ParseChannelsByPage(r, channels, result, 1);
        PresetInfoMap presets;
        CParamParse::ParsePresetList(r, presets, result);
        stVideoParam vp;
        CParamParse::ParseVideoParam(r, vp, result);
        stMonthRecordInfo month;
        CParamParse::ParseDayOfResult(r, month, result);
        stPosOrderPage page;
        // Preloading two rows lets the check below see any row added by a stale or rejected page.
        page.rows.resize(2);
        bool stale = false;
        const bool ok = CParamParse::ParsePagedTimeOrders(r, page, result, QStringLiteral("k"), &stale);
        if ((stale && page.rows.size() != 2) || (!ok && page.rows.size() != 2))
            std::abort(); // only an accepted page may add orders
        std::vector<stPosOrderInfo> orders;
        CParamParse::ParsePlainTimeOrders(r, orders, result);
        std::vector<stAlarmTypeInfo> types;
        CParamParse::ParseAlarmTypes(r, types, result);
        std::vector<stTimeEventInfo> events;
        CParamParse::ParseAlarmMsgOrders(r, events, result);

        RecordFrameVector allowed;
        // Records span from 0 to 2100. After narrowing, no segment may end before it starts.
        if (CParamParse::ParseLimitedTime(r, allowed)) {
            RecordFrameVector records(1);
            records[0].tStartTime = 0;
            records[0].tEndTime = 4102444800LL;
            CBusiness::GetInstance()->IntersectRecordWithLimited(records, allowed);
            for (const auto &f : records)
                if (f.tStartTime > f.tEndTime)
                    std::abort();
        }
    }
    return 0;
}
