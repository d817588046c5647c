// Temporary files of instant replay: a folder of the user's own (mode 0700)
// under the temporary location, and files created there exclusively under
// names nobody can guess, so no other local user can plant a link in their
// place or read the buffered stream.
#pragma once

#include <QString>
#include <string>

namespace replay {

// The private folder, created when missing; empty when it cannot be made
// safe (not a folder, not owned by the user, or open to others).
QString PrivateTempDir();
// Creates a new, empty file "<dir>/<stem>-XXXXXX<suffix>" (mode 0600) and
// answers its path in the local 8-bit encoding; empty on failure.
std::string CreateUniqueFile(const QString &stem, const QString &suffix);
// For tests: the folder the private folder is made in (empty: Qt's temporary location).
void SetTempRootForTest(const QString &root);

} // namespace replay
