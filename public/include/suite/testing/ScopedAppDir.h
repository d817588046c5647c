// The application folder for one test (or one fixture), put back as the test
// found it when the object goes, also after a failed assertion: a test must
// not leave the tests after it in a removed folder. For tests that link the
// win32 layer:
//   QTemporaryDir app;
//   const suite::ScopedAppDir appDir(app.path()); // a QString or std::string
//   std::optional<suite::ScopedAppDir> m_appDir;  // a fixture's, set in SetUp
#pragma once

#include "win32/Process.h"

#include <string>
#include <utility>

namespace suite {

class ScopedAppDir {
public:
    explicit ScopedAppDir(const std::string &dir) : m_saved(win32::GetAppDir()) { win32::SetAppDirForTest(dir); }
    // A Qt text (QString). (A template, so the header needs no Qt.)
    template <typename Text, typename = decltype(std::declval<const Text &>().toStdString())>
    explicit ScopedAppDir(const Text &dir) : ScopedAppDir(dir.toStdString())
    {}
    ~ScopedAppDir() { win32::SetAppDirForTest(m_saved); }
    ScopedAppDir(const ScopedAppDir &) = delete;
    ScopedAppDir &operator=(const ScopedAppDir &) = delete;

private:
    const std::string m_saved;
};

} // namespace suite
