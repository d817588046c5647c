// The application folder of a test program (made in its main, before the
// tests) or of a fixture: a new folder in the temporary folder, the
// application folder (win32::GetAppDir) while the object lives.
//
// Settings written there reach the file on a thread of their own
// (CPublicConfig's deferred writer). A value still set when the folder goes
// would be written while the folder is removed, leaving it behind with the
// file in it, or after, lost. So the object's end puts the previous
// application folder back (nothing new names this one), waits until every
// value set is written, then removes the folder. Settings is the store with
// the deferred writes: a class with GetInstance() and FlushPendingWrites().
//   int main(int argc, char **argv)
//   {
//       suite::TestAppFolder<CPublicConfig> appFolder; // outlives the application and its windows
//       QApplication app(argc, argv);
//       ...
// The main's folder ends before the program's exit steps, which stop the
// writer: the values must be written while main still runs.
#pragma once

#include "suite/testing/ScopedAppDir.h"

#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace suite {

template <typename Settings> class TestAppFolder {
public:
    TestAppFolder()
    {
        if (m_dir.isValid())
            m_appDir.emplace(m_dir.path());
    }
    ~TestAppFolder()
    {
        m_appDir.reset();
        Settings::GetInstance()->FlushPendingWrites();
    }
    TestAppFolder(const TestAppFolder &) = delete;
    TestAppFolder &operator=(const TestAppFolder &) = delete;

    bool IsValid() const { return m_dir.isValid(); }
    QString Path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    std::optional<ScopedAppDir> m_appDir;
};

} // namespace suite
