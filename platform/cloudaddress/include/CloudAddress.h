// The one rule for the cloud's platform and authentication addresses that the
// page supplies: they receive the access token and are stored for the
// download program, so only an https address with a host name counts.
#pragma once

#include <QString>

// Fixed defaults, used when the page names no (valid) address.
QString DefaultCloudAuthAddr();
QString DefaultCloudPlatAddr();

// `address` trimmed when it is an absolute https URL with a host name (no
// user info); otherwise `fallback`. An address without a scheme, such as
// "open.example.com", counts as absent and gives the fallback.
QString CheckedCloudAddress(const QString &address, const QString &fallback);
