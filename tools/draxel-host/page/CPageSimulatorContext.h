// Inside the page simulator: one request being answered, and the answer
// frame the service uses for every call.
#pragma once

#include "CPageSimulator.h"

#include "halvane/Catalogue.h"

#include <QJsonValue>
#include <QUrlQuery>

#include <memory>

struct CPageSimulator::Context {
    Context(const QJsonObject &request, bool empty)
        : catalogue(halvane::Catalogue::Current()), body(request.value("body").toObject()), bEmpty(empty)
    {
        const QString url = request.value("url").toString();
        const int mark = url.indexOf(QLatin1Char('?'));
        path = mark < 0 ? url : url.left(mark);
        query = QUrlQuery(mark < 0 ? QString() : url.mid(mark + 1));
    }
    QString Query(const char *key) const { return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded); }
    QJsonValue Body(const char *key) const { return body.value(QLatin1String(key)); }

    const halvane::ChannelInfo *Channel(const QString &channelId) const;

    std::shared_ptr<const halvane::Catalogue> catalogue; // kept for the whole answer
    QString path;
    QUrlQuery query;
    QJsonObject body;
    bool bEmpty = false; // the rule asks for an empty list
};

namespace pagesim {

// {"code", "message", "success"}: success is a code of 0.
inline QJsonObject Reply(int code, const QString &message = QStringLiteral("success"))
{
    return QJsonObject{{"code", code}, {"message", message}, {"success", code == CPageSimulator::kCodeOk}};
}

inline QJsonObject WithData(QJsonObject reply, const QJsonValue &data)
{
    reply.insert("data", data);
    return reply;
}

inline const halvane::ChannelInfo *FindChannel(const halvane::Catalogue &catalogue, const QString &channelId)
{
    if (channelId.isEmpty())
        return nullptr;
    const std::string id = channelId.toStdString();
    for (const halvane::ChannelInfo &ch : catalogue.Channels())
        if (ch.channelId == id)
            return &ch;
    return nullptr;
}

// Answer of a call that only a PTZ channel takes.
inline QJsonObject PtzReply(const halvane::ChannelInfo *ch)
{
    if (!ch)
        return Reply(CPageSimulator::kCodeNoChannel, QStringLiteral("通道不存在"));
    if (!ch->ptz)
        return Reply(CPageSimulator::kCodeNotSupported, QStringLiteral("设备不支持该操作"));
    return Reply(CPageSimulator::kCodeOk);
}

} // namespace pagesim

inline const halvane::ChannelInfo *CPageSimulator::Context::Channel(const QString &channelId) const
{
    return pagesim::FindChannel(*catalogue, channelId);
}
