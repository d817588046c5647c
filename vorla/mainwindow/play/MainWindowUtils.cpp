/*
 * Stateless helpers of the main window's play code: identifiers, digit tests, day bounds, the tip
 * texts of stream failures, and the decoding of engine message parameters.
 */
#include "MainWindowUtils.h"

#include <QDateTime>
#include <QUuid>

#include <cstdint>
#include <cstring>

namespace {
const char *kStreamLimitCode = "UE101";
const int kNetworkCheckCodes[] = {520027, 520038};
const int kDeviceNetworkCode = 525454;
} // namespace

std::string CreateUuidString()
{
    QString text = QUuid::createUuid().toString();
    // QUuid's text is braced and hyphenated; removing the braces and hyphens leaves 32 hex digits.
    text.remove(QLatin1Char('{')).remove(QLatin1Char('}')).remove(QLatin1Char('-'));
    return text.toStdString();
}

bool IsDigitString(const QString &text)
{
    for (const QChar c : text) {
        // A character outside Latin-1 is no digit either.
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    }
    return true;
}

time_t GetDayFirstSecond(time_t t)
{
    const QDate day = QDateTime::fromSecsSinceEpoch(qint64(t)).date();
    // The time is rebuilt from the local date, so it follows the local zone in the same way as
    // playback's day helpers.
    return time_t(QDateTime(day, QTime(0, 0, 1)).toSecsSinceEpoch());
}

QString GetStreamLimitTip(const char *code)
{
    // A null code counts as no match and never reaches strcmp.
    if (code && std::strcmp(code, kStreamLimitCode) == 0)
        return QStringLiteral("设备取流超限，请稍后.");
    return QString();
}

QString GetStreamErrorTip(int code, const QByteArray &message)
{
    QString prefix = QStringLiteral("出错了，请重试");
    // The network codes and the device code are distinct, so at most one prefix applies; any other
    // code keeps the generic prefix.
    for (const int network : kNetworkCheckCodes) {
        if (code == network)
            prefix = QStringLiteral("请检查电脑网络，请重试");
    }
    if (code == kDeviceNetworkCode)
        prefix = QStringLiteral("设备网络异常，请重试");
    return prefix + QLatin1Char('(') + QString::fromUtf8(message) + QLatin1Char(':') + QString::number(code) +
           QLatin1Char(')');
}

namespace mainwnd {

Resolution ResolutionFromWParam(long wParam)
{
    const auto bits = static_cast<uint32_t>(wParam);
    // Each half goes through int16_t before widening, so 0xFFFF reads as -1; wParam 0x02D00500
    // gives width 1280 and height 720.
    return Resolution{int(int16_t(bits & 0xffffu)), int(int16_t((bits >> 16) & 0xffffu))};
}

SplitPath SplitSavedPath(const QString &path)
{
    // A trailing slash, as in "a/b/", gives folder "a/b" and an empty name.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return SplitPath{path, path};
    return SplitPath{path.left(slash), path.mid(slash + 1)};
}

} // namespace mainwnd
