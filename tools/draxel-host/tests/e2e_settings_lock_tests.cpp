// The video program while another writer holds its settings file's lock
// and hangs there: the page's initialisation (which stores the cloud
// addresses) and the commands after it are answered at once, as without
// the holder; the program's writes wait on a thread of their own.
#include "E2eWindow.h"

#include "suite/testing/BusyMachine.h"
#include "suite/testing/HungLockHolder.h"
#include "win32/Profile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using e2e::PageCommand;

// An account other than the test's, for a lock file another account made.
constexpr uid_t kOtherUser = 65534;

class HungSettingsHolder : public EmbeddedWindow {
protected:
    std::string LockPath() const
    {
        return win32::ProfileWriteLockPath((m_run.AppDir() + QStringLiteral("/Vorla.ini")).toStdString());
    }

    // The page's initialisation with cloud addresses not stored yet, then
    // its version query: the answer to the query comes once the
    // initialisation has been carried out.
    void ExpectInitAnswered(const std::string &what)
    {
        const int from = m_run.LineCount();
        ++m_inits;
        const QJsonObject addresses{{"QUVEX_AuthAddr", QStringLiteral("https://auth%1.e2e.example.com").arg(m_inits)},
                                    {"QUVEX_PlatAddr", QStringLiteral("https://plat%1.e2e.example.com").arg(m_inits)}};
        QElapsedTimer asked;
        asked.start();
        SendInit(QStringLiteral("e2e-token"), 4, QJsonObject(), addresses);
        m_run.Send(PageCommand("GetOCXVersion"));
        const auto version = m_run.WaitForEvent("FireOcxVersion", CE2eHarness::kDefaultWaitMs, from);
        ASSERT_TRUE(version) << "GetOCXVersion unanswered: " << what;
        EXPECT_LE(asked.elapsed(), suite::kBusyMachineLateness.count())
            << "ms the page waited for Init and GetOCXVersion: " << what;
        EXPECT_EQ((*version)["event"]["arguments"]["pubkey"].toString(), m_publicKey) << what;
    }

    // Every log of the run's folder (the host's and its control's too).
    QString HostLogs() const
    {
        QString text;
        const QDir logs(m_run.AppDir() + QStringLiteral("/logs"));
        for (const QString &name : logs.entryList({QStringLiteral("*.log*")}, QDir::Files)) {
            QFile file(logs.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }

    int m_inits = 0;
};

} // namespace

TEST_F(HungSettingsHolder, InitAndTheNextCommandsAreAnsweredAtOnce)
{
    // A record naming a running process of the user, in a lock file of
    // another account that both may open (a shared installation's); the
    // holder takes that account where the test may (as root).
    const bool asOther = ::geteuid() == 0;
    const struct {
        const char *what;
        suite::LockHolderRecord record;
        uid_t asUser;
    } holders[] = {
        {"a writer of the user hung while it holds the lock", {}, uid_t(-1)},
        {asOther ? "a record forged by another account, naming a running process of the user"
                 : "a forged record naming another running process of the user",
         {long(::getpid()), long(::syscall(SYS_gettid))},
         asOther ? kOtherUser : uid_t(-1)},
    };
    for (const auto &h : holders) {
        SCOPED_TRACE(h.what);
        const std::string lock = LockPath();
        if (h.asUser != uid_t(-1)) {
            QFile::remove(QString::fromStdString(lock));
            QFile made(QString::fromStdString(lock));
            ASSERT_TRUE(made.open(QIODevice::WriteOnly));
            made.close();
            ASSERT_EQ(::chown(lock.c_str(), h.asUser, h.asUser), 0);
            ASSERT_EQ(::chmod(lock.c_str(), 0666), 0);
        }
        suite::HungLockHolder holder(lock, h.record, h.asUser);
        ASSERT_TRUE(holder.Holding()) << holder.Why();
        ASSERT_NO_FATAL_FAILURE(ExpectInitAnswered(h.what));
        // And again: the first one's writes are still waiting.
        ASSERT_NO_FATAL_FAILURE(ExpectInitAnswered(std::string(h.what) + ", a second time"));
    }
}

// At the quit, what the holder keeps from the file is given up at the
// program's bound, with the keys in its log: the program ends by itself,
// before the host's grace for a quitting program runs out.
TEST_F(HungSettingsHolder, TheQuitGivesUpWhatTheHolderKeepsAtItsBound)
{
    suite::HungLockHolder holder(LockPath());
    ASSERT_TRUE(holder.Holding()) << holder.Why();
    ASSERT_NO_FATAL_FAILURE(ExpectInitAnswered("before the quit"));
    QElapsedTimer quitting;
    quitting.start();
    m_run.Send("quit");
    ASSERT_TRUE(m_run.WaitVorlaGone());
    // What is not written within half a second of the quit is given up.
    EXPECT_LE(quitting.elapsed(), 500 + suite::kBusyMachineLateness.count()) << "ms the quit took";
    const QString log = m_run.VorlaLog();
    for (const char *key : {"[Quvex] AuthAddr", "[Quvex] PlatAddr"})
        EXPECT_TRUE(log.contains(QStringLiteral("setting %1 not written").arg(QLatin1String(key)))) << key;
    EXPECT_FALSE(HostLogs().contains("did not quit within")) << "the host killed the program";
}
