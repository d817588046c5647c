#include "CloudAddress.h"

#include <QUrl>

QString DefaultCloudAuthAddr()
{
    return QStringLiteral("https://openauth.quvex.example");
}

QString DefaultCloudPlatAddr()
{
    return QStringLiteral("https://open.quvex.example");
}

QString CheckedCloudAddress(const QString &address, const QString &fallback)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return fallback;
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.isSpace() || c.unicode() == 0x7F)
            return fallback;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty() || !url.userInfo().isEmpty() ||
        !text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return fallback;
    return text;
}
