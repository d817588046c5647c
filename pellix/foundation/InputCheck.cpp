/*
 * Checks and conversions for typed-in text: IPv4 and IPv6 addresses and their multicast ranges,
 * net masks, MAC addresses, forbidden file-name characters and day-of-month limits.
 * IsAvailableIpv4, ParseIpv6Multicast and IsMulticast build on ParseIp4 and ParseIpv6.
 * IPToFullString makes the zero-padded IPv4 form and FullStringToIP undoes it.
 */
#include "pellix/foundation/InputCheck.h"

#include <QRegExp>
#include <QStringList>

namespace Pellix {

namespace {
// Index of the first group value of an address ParseIpv6 accepted, or -1.
int FirstIpv6Group(const QString& text)
{
    QString address = text;
    const int scope = address.lastIndexOf(QLatin1Char('%'));
    if (scope >= 0) {
        address.truncate(scope);
    }
    // A leading "::" means the first group is zero.
    if (address.startsWith(QLatin1String("::"))) {
        return 0;
    }
    bool ok = false;
    const int value = address.section(QLatin1Char(':'), 0, 0).toInt(&ok, 16);
    return ok ? value : -1;
}
}  // namespace

// Needs exactly four dot-separated decimal parts, each from 0 to 255; an empty part fails the
// number conversion.
bool ParseIp4(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != 4) {
        return false;
    }
    for (const QString& part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok, 10);
        if (!ok || value > 255) {
            return false;
        }
    }
    return true;
}

bool IsAvailableIpv4(const QString& text)
{
    if (!ParseIp4(text)) {
        return false;
    }
    const uint first = text.section(QLatin1Char('.'), 0, 0).toUInt();
    // Rejects a first octet of 0 and any of 224 or more.
    return first >= 1 && first <= 223;
}

bool ParseIpv6(const QString& text)
{
    // A scope suffix after the last '%', as in fe80::1%eth0, is dropped before checking.
    QString address = text;
    const int scope = address.lastIndexOf(QLatin1Char('%'));
    if (scope >= 0) {
        address.truncate(scope);
    }
    const QStringList parts = address.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    const int n = parts.size();
    if (n < 3 || n > 8) {
        return false;
    }
    int doubleColons = 0;
    // Counts overlapping pairs, so ":::" counts as two.
    for (int i = 0; i + 1 < address.size(); ++i) {
        if (address.at(i) == QLatin1Char(':') && address.at(i + 1) == QLatin1Char(':')) {
            ++doubleColons;
        }
    }
    if (n == 8 && doubleColons > 1) {
        return false;
    }
    const bool hasV4Tail = address.contains(QLatin1Char('.'));
    // Without exactly one "::", all eight groups must be written, or seven when the last part is a
    // dotted IPv4 tail such as 1:2:3:4:5:6:1.2.3.4.
    if (doubleColons != 1 && n < (hasV4Tail ? 7 : 8)) {
        return false;
    }
    for (int i = n - 1; i >= 0; --i) {
        const QString& part = parts.at(i);
        if (!part.isEmpty()) {
            bool ok = false;
            const uint value = part.toUInt(&ok, 16);
            if (!ok || value > 0xFFFF) {
                // Only the last part may be something other than a hex group, and then it must be
                // a valid IPv4 address.
                if (i != n - 1 || !ParseIp4(part)) {
                    return false;
                }
            }
        } else if (i == n - 1) {
            // An empty last or first part is allowed only as half of a "::" at that end, as in 1::
            // or ::1.
            if (!parts.at(i - 1).isEmpty()) {
                return false;
            }
        } else if (i == 0) {
            if (!parts.at(1).isEmpty()) {
                return false;
            }
        }
    }
    return true;
}

QString IPToFullString(const QString& ip)
{
    if (!ParseIp4(ip)) {
        return QString();
    }
    QStringList parts = ip.split(QLatin1Char('.'));
    for (QString& part : parts) {
        part = QString::asprintf("%03d", part.toInt());
    }
    return parts.join(QLatin1Char('.'));
}

QString FullStringToIP(const QString& text)
{
    QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4) {
        return text;
    }
    for (QString& part : parts) {
        int i = 0;
        // Strips leading zeros but keeps the last digit, so 000 becomes 0; the parts are not
        // checked to be numbers.
        while (i < part.size() - 1 && part.at(i) == QLatin1Char('0')) {
            ++i;
        }
        part = part.mid(i);
    }
    return parts.join(QLatin1Char('.'));
}

bool IsNetMask(const QString& text)
{
    // Matches masks whose ones are contiguous: one partial octet, then zeros. In the last octet
    // the list stops at 252.
    static const QString pattern = QStringLiteral("(254|252|248|240|224|192|128|0)\\.0\\.0\\.0|"
                                                  "255\\.(254|252|248|240|224|192|128|0)\\.0\\.0|"
                                                  "255\\.255\\.(254|252|248|240|224|192|128|0)\\.0|"
                                                  "255\\.255\\.255\\.(252|248|240|224|192|128|0)");
    return QRegExp(pattern).exactMatch(text);
}

bool ParseIpv4Multicast(const QString& text)
{
    QRegExp rx(QStringLiteral("(\\d+)(\\.)(\\d+)(\\.)(\\d+)(\\.)(\\d+)"));
    if (rx.indexIn(text) != 0) {
        return false;
    }
    for (int capture : {1, 3, 5, 7}) {
        bool ok = false;
        const uint value = rx.cap(capture).toUInt(&ok);
        if (!ok || value >= 256) {
            return false;
        }
    }
    const uint first = rx.cap(1).toUInt();
    return first >= 224 && first <= 239;
}

bool ParseIpv6Multicast(const QString& text)
{
    // Multicast is ff00::/8: the first group's high byte is all ones.
    if (!ParseIpv6(text)) {
        return false;
    }
    const int first = FirstIpv6Group(text);
    return first >= 0 && (first & 0xFF00) == 0xFF00;
}

bool IsMulticast(const QString& text)
{
    // IPv6 is tried first, so a valid IPv6 address is never judged as IPv4.
    if (ParseIpv6(text)) {
        return ParseIpv6Multicast(text);
    }
    return ParseIpv4Multicast(text);
}

bool ParseMacAddress(const QString& text)
{
    static const QString pair = QStringLiteral("[0-9A-Fa-f]{2}");
    static const QString pattern = QStringList{pair, pair, pair, pair, pair, pair}.join(QLatin1Char(':'));
    return QRegExp(pattern).exactMatch(text);
}

bool IsInputValid(const QString& text)
{
    return QRegExp(QStringLiteral("\\'|\\\\|\\/|\\:|\\*|\\?|\\\"|\\<|\\>|\\|")).indexIn(text) < 0;
}

bool IsInputValidV2(const QString& text)
{
    return QRegExp(QStringLiteral("\\\\|\\/|\\:|\\*|\\?|\\\"|\\<|\\>|\\|")).indexIn(text) < 0;
}

QString ParseUrl(const QString& text)
{
    // Wraps the text in quote entities, then turns every &quot; into a plain quote, including any
    // that were already in the text.
    QString result = QStringLiteral("&quot;%1&quot;").arg(text);
    result.replace(QLatin1String("&quot;"), QLatin1String("\""), Qt::CaseSensitive);
    return result;
}

bool ParseMonthValid(int month, int day)
{
    // February allows 29 days, since no year is given.
    static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) {
        return false;
    }
    return day <= kDays[month - 1];
}

}  // namespace Pellix
