// Private per-user folders: the one rule for where the suite keeps files that
// other local users must neither read nor plant (sockets, logs).
#pragma once

#include <string>
#include <sys/types.h>

namespace tressic {

// A private folder `relative` below the suite's per-user state folder
// ("$XDG_STATE_HOME/vorla-suite", else "$HOME/.local/state/vorla-suite"),
// made as EnsurePrivateDir does. Empty with the reason in *error when neither
// variable holds an absolute path or a check fails.
std::string EnsureUserStateDir(const std::string &relative, std::string *error);

// The per-user private folder for short-lived files and sockets, with
// `relative` below it (may be empty): "$XDG_RUNTIME_DIR/vorla-suite" when the
// runtime folder is private, else "<state folder>/run" (EnsureUserStateDir);
// never a shared /tmp name another user could take first. Empty with the
// reason in *error.
std::string EnsureUserRuntimeDir(const std::string &relative, std::string *error);

// Makes `base`/`relative` a folder of this user that nobody else can enter:
// each missing part below `base` is made with mode 0700, every part below
// `base` must be a real folder (not a symbolic link) owned by this user, and
// the last part is tightened to 0700. `base` itself must exist and is
// trusted (the user's own home or state folder). Returns the full path, or
// empty with a readable reason in *error.
std::string EnsurePrivateDir(const std::string &base, const std::string &relative, std::string *error);

// True when `dir` is an existing folder, not a symbolic link, owned by this
// user and closed to group and others.
bool IsPrivateDir(const std::string &dir);

// The owner private folders must have (the effective user); tests may fake
// another owner to see the refusal without root rights. 0 resets.
void SetExpectedOwnerForTest(uid_t uid);

} // namespace tressic
