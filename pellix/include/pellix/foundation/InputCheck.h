#pragma once

#include "pellix/PellixExport.h"

#include <QString>

namespace Pellix {

PELLIX_EXPORT bool ParseIp4(const QString& text);
PELLIX_EXPORT bool IsAvailableIpv4(const QString& text);
PELLIX_EXPORT bool ParseIpv6(const QString& text);
PELLIX_EXPORT QString IPToFullString(const QString& ip);
PELLIX_EXPORT QString FullStringToIP(const QString& text);
PELLIX_EXPORT bool IsNetMask(const QString& text);
// IPv4 (224.0.0.0/4) or IPv6 (ff00::/8) multicast.
PELLIX_EXPORT bool IsMulticast(const QString& text);
PELLIX_EXPORT bool ParseIpv4Multicast(const QString& text);
PELLIX_EXPORT bool ParseIpv6Multicast(const QString& text);
PELLIX_EXPORT bool ParseMacAddress(const QString& text);
PELLIX_EXPORT bool IsInputValid(const QString& text);
PELLIX_EXPORT bool IsInputValidV2(const QString& text);
PELLIX_EXPORT QString ParseUrl(const QString& text);
// Whether the day exists in the month (29 February counts, no year is known).
PELLIX_EXPORT bool ParseMonthValid(int month, int day);

}  // namespace Pellix
