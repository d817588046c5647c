// A test program's end while a setting still waits for its writer: the
// application folder of the program's own (suite::TestAppFolder) prints its
// path and waits for a line on standard input (the watcher is ready); a
// value is set while the writer is held, and the writer goes on only as
// main ends, just before the folder's end.
#include "CPublicConfig.h"
#include "suite/testing/TestAppFolder.h"

#include <QCoreApplication>

#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>

namespace {

class Gate {
public:
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_bOpen; });
    }
    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bOpen = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bOpen = false;
};

// Outlives main: the writer may still wait in it.
Gate g_writer;

// Made after the folder, so it ends just before the folder does.
struct OpensTheWriterAtItsEnd {
    ~OpensTheWriterAtItsEnd() { g_writer.Open(); }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    suite::TestAppFolder<CPublicConfig> appFolder;
    if (!appFolder.IsValid())
        return 2;
    std::printf("%s\n", appFolder.Path().toLocal8Bit().constData());
    std::fflush(stdout);
    std::string watching;
    if (!std::getline(std::cin, watching))
        return 3;
    CPublicConfig *config = CPublicConfig::GetInstance();
    config->SetDeferredWriteHookForTest([] { g_writer.Wait(); });
    config->WriteValue(QStringLiteral("End"), QStringLiteral("pending"), QStringLiteral("1"));
    const OpensTheWriterAtItsEnd opens;
    return 0;
}
