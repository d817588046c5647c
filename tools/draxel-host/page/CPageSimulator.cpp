// Dispatch, script rules, channel pages, presets and the small device calls
// of the page simulator. Record days, replay times, POS orders and alarms:
// CPageSimulatorRecords.cpp.
#include "CPageSimulator.h"

#include "CPageSimulatorContext.h"

#include "RSAHelper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <algorithm>

namespace {

// The callback name "*" stands for every name without a rule of its own in RuleFor, and ClearRules
// with "*" drops every rule.
const char *const kAll = "*";

} // namespace

QJsonObject ST_PAGE_ANSWER::Command() const
{
    // The response travels as a nested JSON object here. EncodedCommandText carries the same
    // request and response as one percent-encoded string instead.
    QJsonObject args{{"request", request}, {"response", response}};
    return QJsonObject{{"funcName", "TransFunctionResult"}, {"arguments", args}};
}

QByteArray ST_PAGE_ANSWER::EncodedCommandText() const
{
    const QJsonObject args{{"request", request}, {"response", response}};
    // The inner pair is serialised compactly and then percent-encoded, so the outer JSON holds it
    // as a single string value under "arguments".
    const QByteArray inner = QJsonDocument(args).toJson(QJsonDocument::Compact);
    const QJsonObject outer{{"funcName", "TransFunctionResult"},
                            {"arguments", QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(inner)))}};
    return QJsonDocument(outer).toJson(QJsonDocument::Compact);
}

bool CPageSimulator::OnEvent(const QJsonObject &event, ST_PAGE_ANSWER *answer)
{
    const QString name = event.value("eventName").toString();
    const QJsonObject args = event.value("arguments").toObject();
    // FireOcxVersion only records the program's public key for PageEncrypted, and an empty key
    // keeps the one already held. It returns false because there is nothing to answer.
    if (name == QLatin1String("FireOcxVersion")) {
        const QString key = args.value("pubkey").toString();
        if (!key.isEmpty())
            m_strPublicKey = key;
        return false;
    }
    // Any other event, or a FireTransFunction whose "request" is not an object, is not a business
    // request: false, and answer is left untouched.
    if (name != QLatin1String("FireTransFunction") || !args.value("request").isObject())
        return false;
    // answer may be null; the true result still tells the caller that a business request came in.
    if (answer)
        *answer = Answer(args.value("request").toObject());
    return true;
}

ST_PAGE_ANSWER CPageSimulator::Answer(const QJsonObject &request)
{
    ST_PAGE_ANSWER a;
    a.request = request;
    a.strCallBack = request.value("callBack").toString();
    a.strUrl = request.value("url").toString();
    // The callback's own rule is used if it has one, else the "*" rule, else a default
    // ST_PAGE_RULE.
    const ST_PAGE_RULE rule = RuleFor(a.strCallBack);
    a.iDelayMs = rule.iDelayMs;
    // A dropped request keeps bAnswered false and returns before any handler runs; the rule's
    // delay is still copied.
    if (rule.eFault == EPageFault::Drop)
        return a;
    a.bAnswered = true;
    if (rule.eFault == EPageFault::Error) {
        // An error answer never reaches Respond, so a request that gets an error changes no
        // presets or pictures.
        a.response = pagesim::Reply(rule.iCode, rule.strMessage);
        a.response.insert("data", QJsonValue::Null);
        return a;
    }
    // Only the Empty fault is passed to the context; Channels and PresetList read it as c.bEmpty
    // and list nothing.
    Context c(request, rule.eFault == EPageFault::Empty);
    a.response = Respond(c);
    // With a "key" in the data, "abc" becomes "stale-abc". Without one, the echoed request's url
    // gets stale=1: "/x" becomes "/x?stale=1", and "/x?a=1" becomes "/x?a=1&stale=1". The response
    // itself stays the real one.
    if (rule.eFault == EPageFault::StaleKey) {
        QJsonObject data = a.response.value("data").toObject();
        if (data.contains("key")) {
            data.insert("key", QStringLiteral("stale-") + data.value("key").toString());
            a.response.insert("data", data);
        } else {
            // Nothing to make stale in the answer: it answers another request.
            a.request.insert("url", a.strUrl + (a.strUrl.contains('?') ? "&" : "?") + "stale=1");
        }
    }
    return a;
}

CPageSimulator::Handler CPageSimulator::HandlerFor(const QString &path)
{
    struct Route {
        const char *path;
        Handler handler;
    };
    // Paths must match exactly. Both channel-list addresses share Channels, and both POS order
    // addresses share TimeOrders.
    static const Route routes[] = {
        {"/device/channels/actions/findChannelsByStoreId", &CPageSimulator::Channels},
        {"/device/turnGroups/actions/findChannelsByGroupId", &CPageSimulator::Channels},
        {"/device/ptz/actions/findAllPresetsByChannelId", &CPageSimulator::PresetList},
        {"/device/ptz/actions/addPreset", &CPageSimulator::AddPreset},
        {"/device/ptz/actions/updatePreset", &CPageSimulator::UpdatePreset},
        {"/device/ptz/actions/deletePreset", &CPageSimulator::DeletePreset},
        {"/device/ptz/actions/movePreset", &CPageSimulator::MovePreset},
        {"/device/ptz/actions/addParkAction", &CPageSimulator::SetKeepWatch},
        {"/device/ptz/actions/delParkAction", &CPageSimulator::DelKeepWatch},
        {"/device/channels/actions/getDailyDistribution", &CPageSimulator::DaysOfMonth},
        {"/device/channels/actions/findImageParmByChannelId", &CPageSimulator::GetPicture},
        {"/device/channels/actions/setImageChannelParm", &CPageSimulator::SetPicture},
        {"/device/osd/actions/amplification", &CPageSimulator::Zoom3D},
        {"/device/ptz/actions/manualWiper", &CPageSimulator::Wiper},
        {"/device/replay/getReplayTimeList", &CPageSimulator::ReplayTimes},
        {"/videoplugin/POSorders/customization/ordersSign", &CPageSimulator::TimeOrders},
        {"/videoplugin/POSorders/v2/ordersSign", &CPageSimulator::TimeOrders},
        {"/videoplugin/alarmConfigs/actions/findVorlaAlarmType", &CPageSimulator::AlarmTypes},
        {"/videoplugin/message/getMessageByTypes", &CPageSimulator::AlarmMessages},
    };
    for (const Route &route : routes)
        if (path == QLatin1String(route.path))
            return route.handler;
    return nullptr;
}

QJsonObject CPageSimulator::Respond(Context &c)
{
    // The service answers by address; the callback name only travels back.
    const Handler handler = HandlerFor(c.path);
    // An address with no route gets a reply with kCodeUnknownRequest and no data.
    if (!handler)
        return pagesim::Reply(kCodeUnknownRequest, QStringLiteral("未知请求"));
    return (this->*handler)(c);
}

void CPageSimulator::SetDelay(const QString &callBack, int iMs)
{
    // A negative delay counts as 0. The fault already in the same rule is kept, so a delay and a
    // fault can apply together.
    m_rules[callBack].iDelayMs = std::max(0, iMs);
}

void CPageSimulator::SetFault(const QString &callBack, EPageFault eFault, int iCode, const QString &strMessage)
{
    // operator[] creates the rule if it is missing, which keeps any delay set earlier for the same
    // name.
    ST_PAGE_RULE &rule = m_rules[callBack];
    rule.eFault = eFault;
    rule.iCode = iCode;
    rule.strMessage = strMessage;
}

void CPageSimulator::ClearRules(const QString &callBack)
{
    // "*" removes every rule, not only the wildcard one; any other name removes just its own rule,
    // and an absent name changes nothing.
    if (callBack == QLatin1String(kAll))
        m_rules.clear();
    else
        m_rules.erase(callBack);
}

ST_PAGE_RULE CPageSimulator::RuleFor(const QString &callBack) const
{
    auto it = m_rules.find(callBack);
    if (it == m_rules.end())
        it = m_rules.find(QLatin1String(kAll));
    return it == m_rules.end() ? ST_PAGE_RULE() : it->second;
}

void CPageSimulator::SetPosIntervalSeconds(int iSeconds)
{
    // Values below 1 become 1.
    m_iPosIntervalSeconds = std::max(1, iSeconds);
}

QString CPageSimulator::PageEncrypted(const QString &strPlain) const
{
    // Without the program's key the page has nothing to encrypt with.
    if (strPlain.isEmpty() || m_strPublicKey.isEmpty())
        return QString();
    // Encrypted with the key the program reported in FireOcxVersion, then base64-encoded so the
    // bytes fit in a JSON string.
    const std::string cipher = RSAHelper::RSAPubEncrypt(strPlain.toStdString(), m_strPublicKey.toStdString());
    return QString::fromLatin1(QByteArray::fromStdString(cipher).toBase64());
}

QJsonObject CPageSimulator::Channels(Context &c)
{
    const halvane::Catalogue &catalogue = *c.catalogue;
    const QString storeId = c.Query("storeId");
    const QString groupId = c.Query("groupId");
    // A group here is a store's channels; an unknown group has none.
    const std::string owner = (groupId.isEmpty() ? storeId : groupId).toStdString();
    if (owner.empty())
        return pagesim::Reply(kCodeBadRequest, QStringLiteral("缺少门店或分组"));
    // Under the Empty rule the list is empty, but the page fields are still filled, with total and
    // totalPage 0.
    const std::vector<const halvane::ChannelInfo *> all = c.bEmpty ? decltype(all)() : catalogue.ChannelsOfStore(owner);
    // An absent, zero or negative pageSize or pageNo counts as 1.
    const int pageSize = std::max(1, c.Query("pageSize").toInt());
    const int pageNo = std::max(1, c.Query("pageNo").toInt());
    const int total = static_cast<int>(all.size());
    QJsonArray rows;
    // The page's numbers are outside input: no product of them may overflow.
    const qint64 first = qint64(pageNo - 1) * pageSize;
    for (qint64 i = first; i < std::min<qint64>(total, first + pageSize); ++i)
        rows.append(ChannelRow(catalogue, *all[static_cast<size_t>(i)]));
    const QJsonObject data{{"pageNo", pageNo},
                           {"pageSize", pageSize},
                           {"total", total},
                           {"totalPage", int((qint64(total) + pageSize - 1) / pageSize)},
                           {"rows", rows}};
    return pagesim::WithData(pagesim::Reply(kCodeOk), data);
}

QJsonObject CPageSimulator::ChannelRow(const halvane::Catalogue &catalogue, const halvane::ChannelInfo &ch) const
{
    QString storeName;
    // Every store is scanned and the last one with the channel's storeId names it; the name stays
    // empty when none matches.
    for (const halvane::StoreInfo &store : catalogue.Stores())
        if (store.storeId == ch.storeId)
            storeName = QString::fromStdString(store.storeName);
    return QJsonObject{{"storeName", storeName},
                       {"deviceSerial", QString::fromStdString(ch.serial)},
                       {"channelNo", ch.channelNo},
                       {"channelName", QString::fromStdString(ch.name)},
                       {"channelId", QString::fromStdString(ch.channelId)},
                       {"storeId", QString::fromStdString(ch.storeId)},
                       {"deviceType", QString::number(ch.deviceType)},
                       {"isEncrypt", ch.encrypted ? 1 : 0},
                       {"validateCode", PageEncrypted(QString::fromStdString(ch.validateCode))},
                       {"deviceClass", QString::number(ch.deviceClass)},
                       {"deviceModel", QString::fromStdString(ch.deviceModel)},
                       {"channelCode", QString::fromStdString(ch.channelCode)}};
}

std::vector<CPageSimulator::Preset> &CPageSimulator::PresetsOf(const QString &channelId)
{
    // The catalogue's presets are copied in on the first access to a channel. After that, adds,
    // renames, deletes and keep-watch flags change only this stored copy.
    auto it = m_presets.find(channelId);
    if (it != m_presets.end())
        return it->second;
    // The entry is created even for a channel the catalogue lacks, which then keeps an empty list.
    std::vector<Preset> &presets = m_presets[channelId];
    const auto catalogue = halvane::Catalogue::Current();
    if (const halvane::ChannelInfo *ch = pagesim::FindChannel(*catalogue, channelId))
        for (const halvane::Preset &p : ch->presets)
            presets.push_back({p.index, QString::fromStdString(p.name), false});
    return presets;
}

std::vector<CPageSimulator::Preset> CPageSimulator::Presets(const QString &channelId)
{
    // Returns a copy of the stored list, loading it from the catalogue first if needed.
    return PresetsOf(channelId);
}

CPageSimulator::Picture CPageSimulator::PictureOf(const QString &channelId) const
{
    auto it = m_pictures.find(channelId);
    // A channel whose picture was never set gets a default-constructed Picture.
    return it == m_pictures.end() ? Picture() : it->second;
}

QJsonObject CPageSimulator::PresetList(Context &c)
{
    const QString channelId = c.Query("channelId");
    if (!c.Channel(channelId))
        return pagesim::Reply(kCodeNoChannel, QStringLiteral("通道不存在"));
    QJsonArray list;
    // The Empty rule lists nothing but leaves the stored presets as they are.
    for (const Preset &p : c.bEmpty ? std::vector<Preset>() : PresetsOf(channelId))
        list.append(QJsonObject{{"presetIndex", p.index},
                                {"presetId", QStringLiteral("%1-%2").arg(channelId).arg(p.index)},
                                {"presetName", p.name},
                                {"channelId", channelId},
                                {"isPark", p.park ? 1 : 0}});
    return pagesim::WithData(pagesim::Reply(kCodeOk), list);
}

QJsonObject CPageSimulator::AddPreset(Context &c)
{
    const QString channelId = c.Body("channelId").toString();
    const halvane::ChannelInfo *ch = c.Channel(channelId);
    if (!ch)
        return pagesim::Reply(kCodeNoChannel, QStringLiteral("通道不存在"));
    if (!ch->ptz)
        return pagesim::Reply(kCodeNotSupported, QStringLiteral("设备不支持该操作"));
    std::vector<Preset> &presets = PresetsOf(channelId);
    // The lowest free index from 1 is taken: with presets 1, 2 and 4 the new one gets 3, and the
    // list is sorted by index again. When 1 to kMaxPresets are all used, kCodePresetsFull is
    // returned.
    for (int index = 1; index <= kMaxPresets; ++index) {
        if (std::none_of(presets.begin(), presets.end(), [index](const Preset &p) { return p.index == index; })) {
            presets.push_back({index, c.Body("presetName").toString(), false});
            std::sort(presets.begin(), presets.end(),
                      [](const Preset &a, const Preset &b) { return a.index < b.index; });
            return pagesim::WithData(pagesim::Reply(kCodeOk), QJsonObject{{"presetIndex", index}});
        }
    }
    return pagesim::Reply(kCodePresetsFull, QStringLiteral("预置点已满"));
}

CPageSimulator::Preset *CPageSimulator::FindPreset(const QString &channelId, int index)
{
    std::vector<Preset> &presets = PresetsOf(channelId);
    auto it = std::find_if(presets.begin(), presets.end(), [index](const Preset &p) { return p.index == index; });
    return it == presets.end() ? nullptr : &*it;
}

// fromQuery picks where channelId and presetIndex are read: the query for delete and for removing
// keep-watch, the body for the others. The action runs only when both the channel and the preset
// exist.
QJsonObject CPageSimulator::PresetAction(Context &c, bool fromQuery, const std::function<void(Preset &)> &action)
{
    const QString channelId = fromQuery ? c.Query("channelId") : c.Body("channelId").toString();
    const int index = fromQuery ? c.Query("presetIndex").toInt() : c.Body("presetIndex").toInt();
    if (!c.Channel(channelId))
        return pagesim::Reply(kCodeNoChannel, QStringLiteral("通道不存在"));
    Preset *preset = FindPreset(channelId, index);
    if (!preset)
        return pagesim::Reply(kCodeNoPreset, QStringLiteral("预置点不存在"));
    action(*preset);
    return pagesim::Reply(kCodeOk);
}

QJsonObject CPageSimulator::UpdatePreset(Context &c)
{
    const QString name = c.Body("presetName").toString();
    return PresetAction(c, false, [&name](Preset &p) { p.name = name; });
}

QJsonObject CPageSimulator::DeletePreset(Context &c)
{
    const QString channelId = c.Query("channelId");
    const int index = c.Query("presetIndex").toInt();
    QJsonObject reply = PresetAction(c, true, [](Preset &) {});
    // The preset is removed only after PresetAction found it, so a failed lookup returns its error
    // reply and deletes nothing.
    if (reply.value("code").toInt() == kCodeOk) {
        std::vector<Preset> &presets = PresetsOf(channelId);
        presets.erase(
            std::remove_if(presets.begin(), presets.end(), [index](const Preset &p) { return p.index == index; }),
            presets.end());
    }
    return reply;
}

QJsonObject CPageSimulator::MovePreset(Context &c)
{
    const halvane::ChannelInfo *ch = c.Channel(c.Body("channelId").toString());
    // The PTZ check applies only to a known channel; an unknown one falls through to
    // PresetAction's no-channel reply.
    if (ch && !ch->ptz)
        return pagesim::Reply(kCodeNotSupported, QStringLiteral("设备不支持该操作"));
    return PresetAction(c, false, [](Preset &) {});
}

QJsonObject CPageSimulator::SetKeepWatch(Context &c)
{
    // One keep-watch preset per channel.
    const QString channelId = c.Body("channelId").toString();
    const int index = c.Body("presetIndex").toInt();
    QJsonObject reply = PresetAction(c, false, [](Preset &) {});
    // After the preset is found, its flag is set and every other preset's flag on that channel is
    // cleared.
    if (reply.value("code").toInt() == kCodeOk)
        for (Preset &p : PresetsOf(channelId))
            p.park = p.index == index;
    return reply;
}

QJsonObject CPageSimulator::DelKeepWatch(Context &c)
{
    // Clears only the named preset's flag; the other presets are unchanged.
    return PresetAction(c, true, [](Preset &p) { p.park = false; });
}

QJsonObject CPageSimulator::GetPicture(Context &c)
{
    const QString channelId = c.Query("channelId");
    if (!c.Channel(channelId))
        return pagesim::Reply(kCodeNoChannel, QStringLiteral("通道不存在"));
    const Picture p = PictureOf(channelId);
    return pagesim::WithData(pagesim::Reply(kCodeOk), QJsonObject{{"channelId", channelId},
                                                                  {"brightnessLevel", p.brightness},
                                                                  {"contrastLevel", p.contrast},
                                                                  {"saturationLevel", p.saturation}});
}

QJsonObject CPageSimulator::SetPicture(Context &c)
{
    const QString channelId = c.Body("channelId").toString();
    if (!c.Channel(channelId))
        return pagesim::Reply(kCodeNoChannel, QStringLiteral("通道不存在"));
    // operator[] creates default values for a new channel. toInt with the current value as
    // fallback keeps a field that is absent or not a number.
    Picture &p = m_pictures[channelId];
    p.brightness = c.Body("brightnessLevel").toInt(p.brightness);
    p.contrast = c.Body("contrastLevel").toInt(p.contrast);
    p.saturation = c.Body("saturationLevel").toInt(p.saturation);
    return pagesim::Reply(kCodeOk);
}

QJsonObject CPageSimulator::Zoom3D(Context &c)
{
    // Zoom3D reads the channel from the body, while Wiper below reads it from the query; both
    // build their reply with PtzReply.
    return pagesim::PtzReply(c.Channel(c.Body("channelId").toString()));
}

QJsonObject CPageSimulator::Wiper(Context &c)
{
    return pagesim::PtzReply(c.Channel(c.Query("channelId")));
}
