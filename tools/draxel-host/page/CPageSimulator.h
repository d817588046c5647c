// The service's page as the test host plays it: answers the program's
// "FireTransFunction" requests with "TransFunctionResult" commands built
// from the simulated cloud's catalogue (halvane::Catalogue::Current()).
// Presets and picture parameters are kept in memory per channel, so a
// program that adds a preset and asks for the list again sees it.
//
// Script control: per callback name (or "*" for all), an answer can be
// delayed, dropped, replaced by an error, emptied or given a stale key.
//
// No widgets and no event loop: the host decides when an answer goes out
// (ST_PAGE_ANSWER::iDelayMs). Not thread-safe; one thread owns it.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <map>
#include <vector>

namespace halvane {
class Catalogue;
struct ChannelInfo;
} // namespace halvane

enum class EPageFault {
    None,
    Drop,     // no answer at all
    Error,    // "code" and "message" of the rule, "success" false, no data
    Empty,    // a well-formed answer with an empty list
    StaleKey, // paged POS orders: another key; other requests: another url
};

struct ST_PAGE_RULE {
    EPageFault eFault = EPageFault::None;
    int iDelayMs = 0;
    int iCode = 0;
    QString strMessage;
};

struct ST_PAGE_ANSWER {
    bool bAnswered = false; // false: the rule drops it
    int iDelayMs = 0;
    QString strCallBack;
    QString strUrl;
    QJsonObject request; // the "request" object as the program sent it
    QJsonObject response;

    // {"funcName": "TransFunctionResult", "arguments": {"request", "response"}}.
    QJsonObject Command() const;
    // The same with "arguments" as percent-encoded JSON text, as the page
    // hands it to the host control's requestInterface.
    QByteArray EncodedCommandText() const;
};

class CPageSimulator {
public:
    // Answer codes of the simulated service.
    enum {
        kCodeOk = 0,
        kCodeUnknownRequest = 404,
        kCodeNoChannel = 1001,
        kCodeNoPreset = 1002,
        kCodePresetsFull = 1003,
        kCodeNotSupported = 1004,
        kCodeBadRequest = 1005,
    };
    static constexpr int kMaxPresets = 256;
    static constexpr int kDefaultPictureLevel = 50;
    static constexpr int kDefaultPosIntervalSeconds = 60;

    struct Preset {
        int index = 0;
        QString name;
        bool park = false;
    };
    struct Picture {
        int brightness = kDefaultPictureLevel;
        int contrast = kDefaultPictureLevel;
        int saturation = kDefaultPictureLevel;
    };

    // Any event of the program: remembers the public key of "FireOcxVersion"
    // (values the page encrypts go out encrypted with it); true for a
    // "FireTransFunction", whose answer is written to *answer.
    bool OnEvent(const QJsonObject &event, ST_PAGE_ANSWER *answer);
    ST_PAGE_ANSWER Answer(const QJsonObject &request);

    void SetProgramPublicKey(const QString &strKey) { m_strPublicKey = strKey; }
    // Script control. callBack "*" sets the rule every name without its own
    // rule follows. ClearRules("*") clears them all.
    void SetDelay(const QString &callBack, int iMs);
    void SetFault(const QString &callBack, EPageFault eFault, int iCode = 0, const QString &strMessage = QString());
    void ClearRules(const QString &callBack);
    ST_PAGE_RULE RuleFor(const QString &callBack) const;
    // One POS order every this many seconds of a channel's time (at least 1).
    void SetPosIntervalSeconds(int iSeconds);

    std::vector<Preset> Presets(const QString &channelId);
    Picture PictureOf(const QString &channelId) const;

private:
    struct Context; // one request being answered
    using Handler = QJsonObject (CPageSimulator::*)(Context &);
    static Handler HandlerFor(const QString &path);

    QJsonObject Respond(Context &c);
    QJsonObject Channels(Context &c);
    QJsonObject PresetList(Context &c);
    QJsonObject AddPreset(Context &c);
    QJsonObject UpdatePreset(Context &c);
    QJsonObject DeletePreset(Context &c);
    QJsonObject MovePreset(Context &c);
    QJsonObject SetKeepWatch(Context &c);
    QJsonObject DelKeepWatch(Context &c);
    QJsonObject DaysOfMonth(Context &c);
    QJsonObject GetPicture(Context &c);
    QJsonObject SetPicture(Context &c);
    QJsonObject Zoom3D(Context &c);
    QJsonObject Wiper(Context &c);
    QJsonObject ReplayTimes(Context &c);
    QJsonObject TimeOrders(Context &c);
    QJsonObject AlarmTypes(Context &c);
    QJsonObject AlarmMessages(Context &c);

    QJsonObject ChannelRow(const halvane::Catalogue &catalogue, const halvane::ChannelInfo &ch) const;
    std::vector<Preset> &PresetsOf(const QString &channelId);
    Preset *FindPreset(const QString &channelId, int index);
    QJsonObject PresetAction(Context &c, bool fromQuery, const std::function<void(Preset &)> &action);
    QString PageEncrypted(const QString &strPlain) const;

    std::map<QString, ST_PAGE_RULE> m_rules;
    std::map<QString, std::vector<Preset>> m_presets;
    std::map<QString, Picture> m_pictures;
    QString m_strPublicKey;
    int m_iPosIntervalSeconds = kDefaultPosIntervalSeconds;
};
