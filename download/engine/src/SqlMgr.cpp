#include "download/engine/SqlMgr.h"

#include "download/engine/Appfun.h"
#include "download/engine/AtomicFile.h"
#include "download/engine/BatchedWriteVfs.h"
#include "download/engine/PageCipher.h"
#include "DlLog.h"
#include "suite/UniqueFd.h"
#include "tressic/PrivateDir.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

const char *const SqlMgr::kKeyFileName = "DlDbKey.ini";
const char *const SqlMgr::kDefaultDownloadKey = "C3D1B27A9E0F4C58A6D2E71B08F39C4D";
const char *const SqlMgr::kDefaultFinishKey = "B7E24F09D1A36C8E5F0B92D4A7C1E683";

namespace {

std::mutex g_instanceMutex;
SqlMgr *g_instance = nullptr;
// Its own lock: the manager reads it while getInstance holds the one above.
std::mutex g_folderMutex;
QString g_folderForTest;

const char *const kKeyGroup = "Database";
const char *const kKeyNames[2] = {"DownloadDbKey", "FinishDbKey"};
const char *const kTables[2] = {"DOWNLOAD_DATA", "FINISH_DATA"};
const char *const kCreate[2] = {
    "CREATE TABLE IF NOT EXISTS DOWNLOAD_DATA(task_index TEXT PRIMARY KEY,time TEXT NOT NULL,"
    "data BLOB NOT NULL);",
    "CREATE TABLE IF NOT EXISTS FINISH_DATA(task_index TEXT PRIMARY KEY,time TEXT NOT NULL,"
    "data BLOB NOT NULL);"};
const char *const kDbNames[2] = {"download", "finish"};
const char *const kFileNames[2] = {"download.db", "finish.db"};
// Beside a database whose older file in the application folder was read but
// could not be removed: that file's path, so it is not read a second time.
const char *const kMovedSuffix = ".moved";
constexpr qint64 kMovedMaxBytes = 8192;

QString LegacyKeyPath()
{
    return Appfun::GetAppDir() + QLatin1Char('/') + QLatin1String(SqlMgr::kKeyFileName);
}

// A regular file (not a link) of this user: only such an older file is
// taken over. Another user's file is theirs, even where it could be read.
bool OwnFile(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

QByteArray ErrnoText(const char *what)
{
    return QByteArray(what).append(std::strerror(errno));
}

// Why an older file of the program folder is not this user's to take over,
// for the log; empty for one that is, and for one that is not there.
QByteArray NotOwnFileReason(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? QByteArray() : ErrnoText("cannot be examined: ");
    if (S_ISLNK(st.st_mode))
        return "is a link";
    if (!S_ISREG(st.st_mode))
        return "is not a plain file";
    if (st.st_uid != ::geteuid())
        return "belongs to another user (uid " + QByteArray::number(st.st_uid) + ")";
    return QByteArray();
}

// Copies this user's own regular file `from` to the new file `to` (0600),
// reading only: the folder of `from` need not be writable. False with the
// reason when it cannot.
bool CopyOwnFile(const QString &from, const QString &to, QByteArray *why)
{
    const suite::UniqueFd in(
        ::open(QFile::encodeName(from).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!in.IsValid() || ::fstat(in.Get(), &st) != 0) {
        *why = ErrnoText("cannot be opened: ");
        return false;
    }
    // Judged on what was opened: the name may have changed since.
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        *why = "is no longer this user's plain file";
        return false;
    }
    const suite::UniqueFd out(
        ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.IsValid()) {
        *why = ErrnoText("cannot be copied: ");
        return false;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in.Get(), buffer, sizeof(buffer));
        if (n == 0)
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || ::write(out.Get(), buffer, static_cast<size_t>(n)) != n) {
            *why = ErrnoText("cannot be copied: ");
            return false;
        }
    }
}

// The row time in UTF-8, formatted once per second: a save writes thousands
// of rows, and each local time conversion reads the time zone file again.
QByteArray NowText()
{
    thread_local qint64 second = -1;
    thread_local QByteArray text;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (now != second) {
        second = now;
        text = QDateTime::fromSecsSinceEpoch(now).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    }
    return text;
}

// Rows hold tokens and keys (scrambled only): the files are the user's alone.
// SQLite gives its -wal and -shm files the mode of the database file.
void MakePrivateFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // Opened only so that a new file is born private; closed at once.
    const suite::UniqueFd created(::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    struct stat st;
    if (::stat(native.constData(), &st) == 0 && (st.st_mode & 077) != 0)
        ::chmod(native.constData(), 0600);
}

// Side files of a database: the rollback journal of older files, and the
// write-ahead log with its index.
const char *const kSideFiles[] = {"-journal", "-wal", "-shm"};

void RemoveSideFiles(const QString &path)
{
    for (const char *suffix : kSideFiles)
        QFile::remove(path + QLatin1String(suffix));
}

struct DbCloser {
    void operator()(sqlite3 *h) const { sqlite3_close_v2(h); }
};

// Every row of an older database file, opened with its passphrase; false
// when it cannot be opened or read. The caller holds a keyed connection
// open throughout (see PageCipher).
bool ReadRows(const QString &path, const QByteArray &passphrase, int db, QList<QVariantMap> &rows)
{
    sqlite3 *raw = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    const std::unique_ptr<sqlite3, DbCloser> h(raw);
    if (opened != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(h.get(), 5000);
    PageCipher::Install();
    if (sqlite3_key(h.get(), passphrase.constData(), passphrase.size()) != SQLITE_OK)
        return false;
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = QByteArray("select task_index,time,data from ") + kTables[db];
    if (sqlite3_prepare_v2(h.get(), sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return false;
    }
    const auto text = [stmt](int col) {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, col));
        return QByteArray(p, p ? sqlite3_column_bytes(stmt, col) : 0);
    };
    int step;
    while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
        const void *blob = sqlite3_column_blob(stmt, 2);
        const QByteArray data(static_cast<const char *>(blob), blob ? sqlite3_column_bytes(stmt, 2) : 0);
        rows.append({{QStringLiteral("taskIndex"), text(0)},
                     {QStringLiteral("time"), text(1)},
                     {QStringLiteral("data"), data}});
    }
    sqlite3_finalize(stmt);
    return step == SQLITE_DONE;
}

// Side files that may hold rows of an older file: its write-ahead log, and
// the rollback journal of a write it left unfinished.
const char *const kRowSideFiles[] = {"-wal", "-journal"};

// The rows of an older file of this user, read from a private copy in
// `folder` (with the side files that may hold its last rows): its own
// folder may be one the user may not write (an installation's), where no
// log file can be made beside it. False with the reason when they cannot,
// also when a side file is there but not this user's plain file: read
// without it, the file would lose its last rows without a word.
bool ReadOlderRows(const QString &older, const QString &folder, const QByteArray &passphrase, int db,
                   QList<QVariantMap> &rows, QByteArray *why)
{
    QTemporaryDir copies(folder + QStringLiteral("/.older-XXXXXX"));
    if (!copies.isValid()) {
        *why = "no private copy can be made";
        return false;
    }
    const QString copy = copies.filePath(QFileInfo(older).fileName());
    if (!CopyOwnFile(older, copy, why))
        return false;
    for (const char *suffix : kRowSideFiles) {
        const QString side = older + QLatin1String(suffix);
        const QByteArray notOwn = NotOwnFileReason(side);
        if (!notOwn.isEmpty()) {
            *why = "its " + QByteArray(suffix) + " " + notOwn;
            return false;
        }
        if (OwnFile(side) && !CopyOwnFile(side, copy + QLatin1String(suffix), why))
            return false;
    }
    if (!ReadRows(copy, passphrase, db, rows)) {
        *why = "cannot be read with its key";
        return false;
    }
    return true;
}

QString MovedMarkPath(const QString &dbPath)
{
    return dbPath + QLatin1String(kMovedSuffix);
}

QString MovedFrom(const QString &dbPath)
{
    QFile mark(MovedMarkPath(dbPath));
    if (!mark.open(QIODevice::ReadOnly))
        return QString();
    return QFile::decodeName(mark.read(kMovedMaxBytes));
}

QByteArray Sql(const char *a, int db, const char *b = "")
{
    return QByteArray(a) + kTables[db] + b;
}

// Instances released while a pool thread may still hold their pointer live
// on, closed, until the process ends.
std::vector<std::unique_ptr<SqlMgr, void (*)(SqlMgr *)>> &Retired()
{
    static std::vector<std::unique_ptr<SqlMgr, void (*)(SqlMgr *)>> retired;
    return retired;
}

// SQLCipher 3 derives the page key from the passphrase and the file's salt
// (its first 16 bytes) with PBKDF2-HMAC-SHA1, 64000 rounds. That costs a
// noticeable time per open, and a rewrite opens twice. The key is derived
// here once per passphrase and salt and handed over raw with its salt; the
// file stays the same as one keyed with the passphrase, so any opener with
// the passphrase reads it.
constexpr int kSaltSize = 16;
constexpr int kRawKeySize = 32;
constexpr int kKdfRounds = 64000;

struct DerivedKey {
    QByteArray passphrase;
    QByteArray salt;
    QByteArray key;
};

std::mutex g_keyMutex;
std::vector<DerivedKey> g_derivedKeys;

QByteArray FileSalt(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < kSaltSize)
        return QByteArray();
    return file.read(kSaltSize);
}

// The raw key text "x'<key><salt>'" for the passphrase and salt; empty when
// the derivation fails.
QByteArray RawKeySpec(const QByteArray &passphrase, const QByteArray &salt)
{
    std::lock_guard<std::mutex> lock(g_keyMutex);
    QByteArray key;
    for (const DerivedKey &d : g_derivedKeys) {
        if (d.passphrase == passphrase && d.salt == salt)
            key = d.key;
    }
    if (key.isEmpty()) {
        key.resize(kRawKeySize);
        if (PKCS5_PBKDF2_HMAC_SHA1(passphrase.constData(), passphrase.size(),
                                   reinterpret_cast<const unsigned char *>(salt.constData()), salt.size(), kKdfRounds,
                                   kRawKeySize, reinterpret_cast<unsigned char *>(key.data())) != 1)
            return QByteArray();
        g_derivedKeys.push_back({passphrase, salt, key});
    }
    return "x'" + key.toHex().toUpper() + salt.toHex().toUpper() + "'";
}

QByteArray RandomSalt()
{
    QByteArray salt(kSaltSize, 0);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), kSaltSize) != 1)
        return QByteArray();
    return salt;
}

} // namespace

struct SqlMgr::Bind {
    QByteArray value;
    bool blob;
};

QString SqlMgr::Folder(QString *error)
{
    {
        std::lock_guard<std::mutex> lock(g_folderMutex);
        if (!g_folderForTest.isEmpty())
            return g_folderForTest;
    }
    std::string why;
    const std::string dir = tressic::EnsureUserStateDir(std::string(), &why);
    if (dir.empty() && error)
        *error = QString::fromStdString(why);
    return QFile::decodeName(QByteArray::fromStdString(dir));
}

void SqlMgr::SetFolderForTest(const QString &dir)
{
    std::lock_guard<std::mutex> lock(g_folderMutex);
    g_folderForTest = dir;
}

QString SqlMgr::LegacyPath(int db)
{
    return db == DOWNLOAD_DB || db == FINISH_DB ? Appfun::GetAppDir() + QLatin1Char('/') + QLatin1String(kFileNames[db])
                                                : QString();
}

SqlMgr::SqlMgr()
{
    QString error;
    const QString dir = Folder(&error);
    if (dir.isEmpty()) {
        // Nothing is opened, so nothing is rewritten at the end either.
        DL_LOG(TRESSIC_ERROR, "task databases have no folder: %s\n", error.toLocal8Bit().constData());
        return;
    }
    m_strDownloadPath = dir + QLatin1Char('/') + QLatin1String(kFileNames[DOWNLOAD_DB]);
    m_strFinishPath = dir + QLatin1Char('/') + QLatin1String(kFileNames[FINISH_DB]);
    m_strKeyPath = dir + QLatin1Char('/') + QLatin1String(kKeyFileName);
}

SqlMgr::~SqlMgr()
{
    for (int db = 0; db < 2; ++db) {
        if (m_rewriting[db])
            abortRewrite(db);
        else
            closeDb(db);
    }
}

SqlMgr *SqlMgr::getInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance)
        g_instance = new SqlMgr();
    return g_instance;
}

void SqlMgr::releaseInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance)
        return;
    {
        std::lock_guard<std::recursive_mutex> inner(g_instance->m_mutex);
        for (int db = 0; db < 2; ++db) {
            if (g_instance->m_rewriting[db])
                g_instance->abortRewrite(db);
            else
                g_instance->closeDb(db);
        }
        g_instance->m_strDownloadPath.clear();
        g_instance->m_strFinishPath.clear();
    }
    Retired().emplace_back(g_instance, [](SqlMgr *p) { delete p; });
    g_instance = nullptr;
}

QString SqlMgr::dbPath(int db) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!validDb(db))
        return QString();
    return db == DOWNLOAD_DB ? m_strDownloadPath : m_strFinishPath;
}

QString SqlMgr::rewritePath(int db) const
{
    const QString path = dbPath(db);
    return path.isEmpty() ? path : path + QStringLiteral(".new");
}

bool SqlMgr::isOpen(int db) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return validDb(db) && (handle(db) != nullptr || m_reopen[db]);
}

bool SqlMgr::isRewriting(int db) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return validDb(db) && m_rewriting[db];
}

void SqlMgr::ensureKeyFile() const
{
    const QString &path = m_strKeyPath;
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::stat(native.constData(), &st) == 0) {
        if ((st.st_mode & 077) != 0) {
            ::chmod(native.constData(), 0600);
            DL_LOG(TRESSIC_WARN, "key file was readable by others; mode set to 0600\n");
        }
        return;
    }
    const QByteArray content = QByteArray("[") + kKeyGroup + "]\n" + kKeyNames[0] + "=" + kDefaultDownloadKey + "\n" +
                               kKeyNames[1] + "=" + kDefaultFinishKey + "\n";
    QString error;
    if (!AtomicFile::Write(path, content, 0600, true, &error))
        DL_LOG(TRESSIC_WARN, "cannot write key file: %s\n", error.toLocal8Bit().constData());
}

QByteArray SqlMgr::keyFor(int db) const
{
    ensureKeyFile();
    QString value;
    if (!Appfun::ReadIniValue(m_strKeyPath, QLatin1String(kKeyGroup), QLatin1String(kKeyNames[db]), &value) ||
        value.isEmpty())
        return QByteArray(db == DOWNLOAD_DB ? kDefaultDownloadKey : kDefaultFinishKey);
    return value.toUtf8();
}

bool SqlMgr::openKeyed(int db, const QString &path, bool rewrite)
{
    sqlite3 *&h = handle(db);
    MakePrivateFile(path);
    // Read before the library opens the file: POSIX drops every lock of a
    // process on a file when any of its descriptors closes, so a read while
    // the database is open would lose the library's locks, and another
    // opener would take itself for the last one and remove the log.
    QByteArray salt = FileSalt(path);
    // The fresh file of a rewrite is written page after page: gathered
    // into larger writes.
    const int ret = sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                    rewrite ? BatchedWriteVfs::Name() : nullptr);
    if (ret != SQLITE_OK) {
        DL_LOG(TRESSIC_INFO, "%s db create failed ret=%d\n", kDbNames[db], ret);
        closeHandle(db);
        return false;
    }
    DL_LOG(TRESSIC_INFO, "%s db create sucess\n", kDbNames[db]);
    sqlite3_busy_timeout(h, 5000);

    const QByteArray passphrase = keyFor(db);
    const bool fresh = salt.isEmpty();
    // A rewrite keeps the salt of the file it replaces: its key is known.
    if (fresh)
        salt = m_salt[db].isEmpty() ? RandomSalt() : m_salt[db];
    const QByteArray raw = salt.isEmpty() ? QByteArray() : RawKeySpec(passphrase, salt);
    int checkRet = SQLITE_NOTADB;
    // Before each key: the library forgets it when its last connection closes.
    PageCipher::Install();
    if (!raw.isEmpty() && sqlite3_key(h, raw.constData(), raw.size()) == SQLITE_OK)
        checkRet = CheckKey(h);
    if (checkRet != SQLITE_OK && !fresh) {
        // A file keyed with other settings: let the library derive its key.
        closeHandle(db);
        if (sqlite3_open(path.toUtf8().constData(), &h) != SQLITE_OK) {
            closeHandle(db);
            return false;
        }
        sqlite3_busy_timeout(h, 5000);
        PageCipher::Install();
        if (sqlite3_key(h, passphrase.constData(), passphrase.size()) == SQLITE_OK)
            checkRet = CheckKey(h);
    }
    if (checkRet != SQLITE_OK) {
        DL_LOG(TRESSIC_WARN, "%s db key rejected ret=%d\n", kDbNames[db], checkRet);
        closeHandle(db);
        return false;
    }
    m_salt[db] = salt;
    if (rewrite) {
        // The fresh file of a rewrite needs no log and no syncs: it is
        // discarded unless the commit, the close and the flush before its
        // rename all succeed. Pages are encrypted and written straight into
        // the file instead of into a log and then again into the file. The
        // journal stays in memory for statement rollbacks (an index
        // already present). Each row fills a page of its own and no page is
        // read again: a small cache keeps reusing the same warm memory and
        // writes the pages out in runs as it fills, where the default one
        // took a fresh allocation for every page of the save.
        sqlite3_exec(h, "PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF; PRAGMA cache_size=-256;", nullptr, nullptr,
                     nullptr);
    } else {
        // A write-ahead log with normal sync: one sync per checkpoint instead
        // of several per statement; a crash loses nothing that was committed
        // before it. The key covers the log too.
        sqlite3_exec(h, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
        sqlite3_exec(h, "PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    }
    if (!execSql(QString::fromLatin1(kCreate[db]), db)) {
        closeHandle(db);
        return false;
    }
    return true;
}

int SqlMgr::CheckKey(sqlite3 *h)
{
    // The key is only tried on the first read: a wrong key shows here.
    return sqlite3_exec(h, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
}

void SqlMgr::closeHandle(int db)
{
    sqlite3 *&h = handle(db);
    finalizeStatements(db);
    if (h) {
        sqlite3_close_v2(h);
        h = nullptr;
    }
}

bool SqlMgr::ensureOpen(int db)
{
    if (handle(db))
        return true;
    if (!m_reopen[db])
        return false;
    m_reopen[db] = false;
    return openKeyed(db, dbPath(db));
}

void SqlMgr::finishClosing(int db)
{
    if (!m_closing[db].valid())
        return;
    const int ret = m_closing[db].get();
    DL_LOG(TRESSIC_INFO, "close %s db ret=%d\n", kDbNames[db], ret);
}

void SqlMgr::finalizeStatements(int db)
{
    for (auto &entry : m_statements[db])
        sqlite3_finalize(entry.second);
    m_statements[db].clear();
}

bool SqlMgr::init(int db)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // An open handle is a valid database of a live manager: each row of a
    // save asks.
    if (validDb(db) && handle(db))
        return true;
    if (!validDb(db) || dbPath(db).isEmpty())
        return false;
    m_reopen[db] = false;
    // A fresh file left by an interrupted rewrite is incomplete: the old
    // file still holds the last saved rows.
    if (QFile::exists(rewritePath(db))) {
        DL_LOG(TRESSIC_WARN, "discarding an unfinished %s db rewrite\n", kDbNames[db]);
        QFile::remove(rewritePath(db));
        RemoveSideFiles(rewritePath(db));
    }
    if (!openKeyed(db, dbPath(db)))
        return false;
    m_opened[db] = true;
    adoptLegacy(db);
    return true;
}

void SqlMgr::adoptLegacy(int db)
{
    const QString legacy = LegacyPath(db);
    if (legacy == dbPath(db))
        return;
    const QByteArray notOwn = NotOwnFileReason(legacy);
    if (!notOwn.isEmpty()) {
        DL_LOG(TRESSIC_WARN, "%s db of the program folder %s: not taken over\n", kDbNames[db], notOwn.constData());
        return;
    }
    if (!QFile::exists(legacy))
        return;
    if (MovedFrom(dbPath(db)) == legacy) {
        DL_LOG(TRESSIC_INFO, "%s db of the program folder was taken over before; it cannot be removed\n", kDbNames[db]);
        return;
    }
    // The older file was keyed with the key file beside it.
    // Read by the same rules as the key file in use: a key holding a comma
    // or a semicolon is the whole text.
    QByteArray passphrase;
    QString value;
    const QByteArray keyNotOwn = NotOwnFileReason(LegacyKeyPath());
    if (!keyNotOwn.isEmpty())
        DL_LOG(TRESSIC_WARN, "key file of the program folder %s: not used\n", keyNotOwn.constData());
    else if (Appfun::ReadIniValue(LegacyKeyPath(), QLatin1String(kKeyGroup), QLatin1String(kKeyNames[db]), &value))
        passphrase = value.toUtf8();
    if (passphrase.isEmpty())
        passphrase = db == DOWNLOAD_DB ? kDefaultDownloadKey : kDefaultFinishKey;
    QByteArray why;
    QList<QVariantMap> rows;
    const bool read = ReadOlderRows(legacy, QFileInfo(dbPath(db)).absolutePath(), passphrase, db, rows, &why);
    if (!read || !insertAdopted(db, rows)) {
        // Left as it is: the next start tries again.
        DL_LOG(TRESSIC_WARN, "%s db of the program folder could not be taken over (%s); left in place\n", kDbNames[db],
               why.isEmpty() ? "its rows cannot be stored" : why.constData());
        return;
    }
    DL_LOG(TRESSIC_INFO, "%s db of the program folder taken over: %d rows\n", kDbNames[db], int(rows.size()));
    // Read once: the older file goes. Where it cannot, a mark says it was read.
    QFile::remove(legacy);
    RemoveSideFiles(legacy);
    if (QFile::exists(legacy)) {
        DL_LOG(TRESSIC_WARN, "%s db of the program folder cannot be removed\n", kDbNames[db]);
        AtomicFile::Write(MovedMarkPath(dbPath(db)), QFile::encodeName(legacy), 0600, true);
    }
    if (!QFile::exists(LegacyPath(DOWNLOAD_DB)) && !QFile::exists(LegacyPath(FINISH_DB)) && OwnFile(LegacyKeyPath()))
        QFile::remove(LegacyKeyPath());
}

bool SqlMgr::insertAdopted(int db, const QList<QVariantMap> &rows)
{
    sqlite3 *h = handle(db);
    if (!h || sqlite3_exec(h, "BEGIN;", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    const QByteArray sql = Sql("insert or ignore into ", db, " values(?,?,?);");
    for (const QVariantMap &row : rows) {
        const QByteArray index = row.value(QStringLiteral("taskIndex")).toByteArray();
        if (!index.isEmpty() && !run(db, sql,
                                     {{index, false},
                                      {row.value(QStringLiteral("time")).toByteArray(), false},
                                      {row.value(QStringLiteral("data")).toByteArray(), true}},
                                     nullptr, false)) {
            sqlite3_exec(h, "ROLLBACK;", nullptr, nullptr, nullptr);
            return false;
        }
    }
    return sqlite3_exec(h, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
}

void SqlMgr::closeDb(int db)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!validDb(db))
        return;
    if (m_rewriting[db]) {
        abortRewrite(db);
        return;
    }
    m_reopen[db] = false;
    sqlite3 *&h = handle(db);
    if (!h)
        return;
    finalizeStatements(db);
    const int ret = sqlite3_close_v2(h);
    h = nullptr;
    DL_LOG(TRESSIC_INFO, "close %s db ret=%d\n", kDbNames[db], ret);
}

void SqlMgr::removeDb(int db)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!validDb(db))
        return;
    closeDb(db);
    const QString path = dbPath(db);
    // A file that could not be opened is somebody else's, or unreadable: kept.
    if (m_opened[db] && !path.isEmpty()) {
        QFile::remove(path);
        // A journal or log left by a crash must not be played into the next file.
        RemoveSideFiles(path);
    }
}

bool SqlMgr::run(int db, const QByteArray &sql, std::initializer_list<Bind> binds, QList<QVariantMap> *rows,
                 bool logSuccess)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (sql.isEmpty() || !validDb(db) || !ensureOpen(db))
        return false;
    sqlite3 *h = handle(db);
    // The row statements (the ones with values) are prepared once per open
    // file: a save runs the same insert for every row.
    const bool keep = binds.size() > 0;
    sqlite3_stmt *stmt = nullptr;
    const auto cached = keep ? m_statements[db].find(sql) : m_statements[db].end();
    if (cached != m_statements[db].end()) {
        stmt = cached->second;
    } else {
        const int ret = sqlite3_prepare_v2(h, sql.constData(), -1, &stmt, nullptr);
        if (ret != SQLITE_OK || !stmt) {
            DL_LOG(TRESSIC_INFO, "exec sql %s failed ret = %d\n", sql.constData(), ret);
            sqlite3_finalize(stmt);
            return false;
        }
        if (keep)
            m_statements[db].emplace(sql, stmt);
    }
    // Ends the statement: a kept one is reset and its values dropped.
    const auto done = [keep, stmt] {
        if (keep) {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        } else {
            sqlite3_finalize(stmt);
        }
    };
    int i = 1;
    for (const Bind &b : binds) {
        // SQLITE_STATIC: the values outlive the statement's run, which ends
        // below with a reset that drops them, or the finalize.
        const int bret = b.blob ? sqlite3_bind_blob(stmt, i, b.value.constData(), b.value.size(), SQLITE_STATIC)
                                : sqlite3_bind_text(stmt, i, b.value.constData(), b.value.size(), SQLITE_STATIC);
        if (bret != SQLITE_OK) {
            DL_LOG(TRESSIC_INFO, "exec sql %s bind failed ret = %d\n", sql.constData(), bret);
            done();
            return false;
        }
        ++i;
    }
    if (logSuccess)
        DL_LOG(TRESSIC_INFO, "exec sql %s sucess\n", sql.constData());
    int step;
    while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!rows)
            continue;
        QVariantMap row;
        const auto text = [stmt](int col) {
            const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, col));
            return QString::fromUtf8(p, p ? sqlite3_column_bytes(stmt, col) : 0);
        };
        row.insert(QStringLiteral("taskIndex"), text(0));
        row.insert(QStringLiteral("time"), text(1));
        const void *blob = sqlite3_column_blob(stmt, 2);
        const int size = sqlite3_column_bytes(stmt, 2);
        row.insert(QStringLiteral("data"), QByteArray(static_cast<const char *>(blob), blob ? size : 0));
        rows->append(row);
    }
    done();
    if (step != SQLITE_DONE) {
        DL_LOG(TRESSIC_WARN, "exec sql %s step failed ret = %d (%s)\n", sql.constData(), step, sqlite3_errmsg(h));
        return false;
    }
    return true;
}

bool SqlMgr::execSql(const QString &sql, int db)
{
    return run(db, sql.toLocal8Bit(), {}, nullptr);
}

void SqlMgr::execSql(const QString &sql, int db, QList<QVariantMap> &rows)
{
    run(db, sql.toLocal8Bit(), {}, &rows);
}

bool SqlMgr::insertData(const QString &taskIndex, const QString &data, int db)
{
    return insertRow(taskIndex, data.toUtf8(), db);
}

bool SqlMgr::updateData(const QString &taskIndex, const QString &data, int db)
{
    return updateRow(taskIndex, data.toUtf8(), db);
}

bool SqlMgr::insertRow(const QString &taskIndex, const QByteArray &data, int db)
{
    if (taskIndex.isEmpty() || !validDb(db))
        return false;
    // The rows of a rewrite are counted in one line at its commit.
    static const QByteArray kInsert[2] = {Sql("insert into ", 0, " values(?,?,?);"),
                                          Sql("insert into ", 1, " values(?,?,?);")};
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const bool inserted = run(db, kInsert[db], {{taskIndex.toUtf8(), false}, {NowText(), false}, {data, true}}, nullptr,
                              !m_rewriting[db]);
    if (inserted && m_rewriting[db])
        ++m_rewriteRows[db];
    return inserted;
}

bool SqlMgr::updateRow(const QString &taskIndex, const QByteArray &data, int db)
{
    if (taskIndex.isEmpty() || !validDb(db))
        return false;
    static const QByteArray kUpdate[2] = {Sql("update ", 0, " set time=?,data=? where task_index=?;"),
                                          Sql("update ", 1, " set time=?,data=? where task_index=?;")};
    return run(db, kUpdate[db], {{NowText(), false}, {data, true}, {taskIndex.toUtf8(), false}}, nullptr);
}

bool SqlMgr::deleteData(const QString &taskIndex, int db)
{
    if (taskIndex.isEmpty() || !validDb(db))
        return false;
    return run(db, Sql("delete from ", db, " where task_index = ?"), {{taskIndex.toUtf8(), false}}, nullptr);
}

bool SqlMgr::isDownloadDataExist(const QString &taskIndex)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!ensureOpen(DOWNLOAD_DB))
        return false;
    sqlite3 *h = m_pDownloadDb;
    sqlite3_stmt *stmt = nullptr;
    const char *sql = "select count(*) from DOWNLOAD_DATA where task_index = ?;";
    if (sqlite3_prepare_v2(h, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return false;
    }
    DL_LOG(TRESSIC_INFO, "exec sql %s sucess\n", sql);
    const QByteArray index = taskIndex.toUtf8();
    sqlite3_bind_text(stmt, 1, index.constData(), index.size(), SQLITE_TRANSIENT);
    long long count = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        count = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return count >= 1;
}

bool SqlMgr::selectDownloadData(const QString &taskIndex, QString &data)
{
    QList<QVariantMap> rows;
    run(DOWNLOAD_DB, "select * from DOWNLOAD_DATA where task_index = ?", {{taskIndex.toUtf8(), false}}, &rows);
    if (rows.isEmpty())
        return false;
    data = QString::fromUtf8(rows.first().value(QStringLiteral("data")).toByteArray());
    return true;
}

bool SqlMgr::selectAllDownloadData(QStringList &list)
{
    QList<QVariantMap> rows;
    run(DOWNLOAD_DB, "select * from DOWNLOAD_DATA", {}, &rows);
    for (const QVariantMap &row : rows)
        list.append(QString::fromUtf8(row.value(QStringLiteral("data")).toByteArray()));
    return !rows.isEmpty();
}

bool SqlMgr::selectAllFinishData(QStringList &list)
{
    QList<QVariantMap> rows;
    run(FINISH_DB, "select * from FINISH_DATA", {}, &rows);
    for (const QVariantMap &row : rows)
        list.append(QString::fromUtf8(row.value(QStringLiteral("data")).toByteArray()));
    return !rows.isEmpty();
}

int SqlMgr::hasRows(int db)
{
    sqlite3 *h = handle(db);
    if (!h)
        return -1;
    // One row is enough to tell: counting them all read the whole table back.
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = Sql("select exists(select 1 from ", db, ")");
    if (sqlite3_prepare_v2(h, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return -1;
    }
    int found = -1;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        found = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return found;
}

bool SqlMgr::beginRewrite(int db)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!validDb(db) || dbPath(db).isEmpty())
        return false;
    // Only what was read may be written over: a file that could not be
    // opened keeps its rows.
    if (!m_opened[db] && QFile::exists(dbPath(db))) {
        DL_LOG(TRESSIC_WARN, "%s db was not opened: not rewritten\n", kDbNames[db]);
        return false;
    }
    if (m_rewriting[db])
        abortRewrite(db);
    // The old file stays open until the fresh one is keyed: a keyed
    // connection stays open throughout, so the worker's close never drops
    // the cipher's page functions under another open.
    finalizeStatements(db);
    sqlite3 *old = handle(db);
    const bool reopen = m_reopen[db];
    handle(db) = nullptr;
    m_reopen[db] = false;
    const QString fresh = rewritePath(db);
    QFile::remove(fresh);
    RemoveSideFiles(fresh);
    // Every row of the rewrite goes in one transaction, committed before
    // the file is closed and renamed.
    if (!openKeyed(db, fresh, true) || sqlite3_exec(handle(db), "BEGIN;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        closeHandle(db);
        QFile::remove(fresh);
        RemoveSideFiles(fresh);
        handle(db) = old;
        m_reopen[db] = reopen;
        return false;
    }
    m_rewriting[db] = true;
    m_rewriteRows[db] = 0;
    // Its close writes its log into the file and flushes both: flushes that
    // need not hold up the rows. The commit waits for it before the rename.
    if (old) {
        try {
            m_closing[db] = std::async(std::launch::async, [old] { return sqlite3_close_v2(old); });
        } catch (const std::system_error &) {
            DL_LOG(TRESSIC_INFO, "close %s db ret=%d\n", kDbNames[db], sqlite3_close_v2(old));
        }
    }
    return true;
}

bool SqlMgr::commitRewrite(int db)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!validDb(db) || !m_rewriting[db])
        return false;
    const bool committed = sqlite3_exec(handle(db), "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    const int rows = committed ? hasRows(db) : -1;
    // WAL mode is kept in the file's header: set here, still without syncs,
    // the next open need not convert the file with synced writes. Closing
    // the last connection then removes the empty log, so the renamed file
    // holds every row on its own.
    if (rows > 0)
        sqlite3_exec(handle(db), "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
    // Before the fresh file's close (the last keyed connection), and before
    // the old file's log is removed: that close has written it into the file.
    finishClosing(db);
    closeHandle(db);
    m_rewriting[db] = false;
    const QString fresh = rewritePath(db);
    const QString path = dbPath(db);
    if (rows < 0) {
        DL_LOG(TRESSIC_WARN, "%s db rewrite unreadable; old file kept\n", kDbNames[db]);
        QFile::remove(fresh);
        return false;
    }
    // The old file's journal or log (left by an earlier crash) belongs to
    // the old content; it must not be played into the new file.
    RemoveSideFiles(path);
    if (rows == 0) {
        QFile::remove(fresh);
        QFile::remove(path);
        DL_LOG(TRESSIC_INFO, "%s db rewrite empty; file removed\n", kDbNames[db]);
        return true;
    }
    QString error;
    if (!AtomicFile::Replace(fresh, path, &error)) {
        DL_LOG(TRESSIC_WARN, "%s db rewrite failed: %s\n", kDbNames[db], error.toLocal8Bit().constData());
        QFile::remove(fresh);
        return false;
    }
    DL_LOG(TRESSIC_INFO, "%s db rewritten with %lld rows inserted\n", kDbNames[db], m_rewriteRows[db]);
    m_reopen[db] = true;
    return true;
}

void SqlMgr::abortRewrite(int db)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!validDb(db) || !m_rewriting[db])
        return;
    finishClosing(db);
    closeHandle(db);
    m_rewriting[db] = false;
    QFile::remove(rewritePath(db));
    RemoveSideFiles(rewritePath(db));
}
