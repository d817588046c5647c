// Product version of a program of ours: the text that the build places in the
// ".prodversion" section of every program (suite_program_version in
// cmake/SuiteHelpers.cmake), read from the file without running it.
#pragma once

#include <string>

namespace prodversion {

// Name of the section that carries the version.
inline constexpr const char *kSectionName = ".prodversion";

// The version text ("1.0.0"), or empty when the file cannot be read, is not
// valid ELF or carries no version section.
std::string ReadProductVersion(const std::string &path);

} // namespace prodversion
