// A template for mkdtemp/mkstemp in the temporary folder the test was given
// ($TMPDIR, else the system's), e.g.
//   std::string dir = suite::TempName("mossen-test");  // ".../mossen-test-XXXXXX"
//   mkdtemp(dir.data());
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace suite {

inline std::string TempName(const char *prefix)
{
    const char *dir = std::getenv("TMPDIR");
    return std::string(dir && *dir == '/' ? dir : P_tmpdir) + "/" + prefix + "-XXXXXX";
}

} // namespace suite
