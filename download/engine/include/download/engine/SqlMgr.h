// Process-wide manager of the two keyed task databases: "download.db"
// (table DOWNLOAD_DATA, number 0, unfinished tasks) and "finish.db" (table
// FINISH_DATA, number 1, finished tasks), with their key file, in the user's
// private state folder (beside the download program's one-copy lock): each
// user of an installation keeps their own tasks. Files an older version left
// in the application folder are read once by the user who owns them (from a
// private copy: that folder may be one the user may not write), their rows
// moved into that user's files, and then removed; what is left there is
// said in the log with the reason. A file this manager did not open is never
// rewritten nor removed.
// Every operation holds the manager's lock, so the GUI thread and the
// download pool threads may share it; the one worker, a rewrite's close of
// the file it replaces, touches only that connection. The files are the user's alone (0600)
// and kept in WAL mode with synchronous NORMAL.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <future>
#include <initializer_list>
#include <map>
#include <mutex>

struct sqlite3;
struct sqlite3_stmt;

class SqlMgr {
public:
    enum DbNumber { DOWNLOAD_DB = 0, FINISH_DB = 1 };

    // Name of the file, beside the databases, that holds the two database
    // keys (readable by the user only).
    static const char *const kKeyFileName;
    static const char *const kDefaultDownloadKey;
    static const char *const kDefaultFinishKey;

    // The folder of the databases: the user's private state folder, made
    // when missing; empty with the reason when it cannot be had.
    static QString Folder(QString *error = nullptr);
    // Tests: the folder of the managers made from now on (empty: the rule).
    static void SetFolderForTest(const QString &dir);

    static SqlMgr *getInstance();
    // Closes both databases and forgets the manager; the next getInstance
    // makes a new one. A thread that still holds the old pointer gets
    // "closed" answers instead of a dangling object.
    static void releaseInstance();

    // Opens, keys and checks the database and creates its table, then takes
    // over the rows of an older file of this user in the application folder.
    // False when the file cannot be opened or the key does not open it.
    bool init(int db);
    void closeDb(int db);
    // Closes the database and deletes its file, when this manager opened it.
    void removeDb(int db);
    // Also true for a file a rewrite left to be opened on its first use.
    bool isOpen(int db) const;

    bool execSql(const QString &sql, int db);
    // Appends one map per row: "taskIndex", "time" (texts), "data" (bytes).
    void execSql(const QString &sql, int db, QList<QVariantMap> &rows);

    // False for an empty index, a closed or unknown database, or a failed
    // statement (an index already present, a full disk).
    bool insertData(const QString &taskIndex, const QString &data, int db);
    // Replaces time and data of the row; a missing row changes nothing.
    bool updateData(const QString &taskIndex, const QString &data, int db);
    // The same with the data already in UTF-8.
    bool insertRow(const QString &taskIndex, const QByteArray &data, int db);
    bool updateRow(const QString &taskIndex, const QByteArray &data, int db);
    bool deleteData(const QString &taskIndex, int db);
    bool isDownloadDataExist(const QString &taskIndex);
    bool selectDownloadData(const QString &taskIndex, QString &data);
    bool selectAllDownloadData(QStringList &list);
    bool selectAllFinishData(QStringList &list);

    // Atomic rewrite for save-and-quit: beginRewrite opens a fresh, keyed
    // database beside the old one (journal in memory, no log), which every
    // later insert of that number fills inside one transaction, and closes
    // the old one on a worker meanwhile (its close flushes its log into the
    // file); commitRewrite commits, waits for that close, closes and flushes
    // the fresh file and renames it over the old file, or deletes both when
    // it holds no row (an empty list leaves no file). The new file is opened
    // again (WAL mode) on its first use, so a save at quit does not open it
    // only to close it. Until the commit, the old file is untouched, so a
    // crash loses nothing; a leftover fresh file is discarded by the next
    // init. A failed beginRewrite leaves the old database open. A database
    // that was not opened (an unreadable file) is not rewritten.
    bool beginRewrite(int db);
    bool commitRewrite(int db);
    void abortRewrite(int db);
    bool isRewriting(int db) const;

    QString dbPath(int db) const;
    QString rewritePath(int db) const;
    // Where an older version kept the database: the application folder.
    static QString LegacyPath(int db);

    SqlMgr(const SqlMgr &) = delete;
    SqlMgr &operator=(const SqlMgr &) = delete;

private:
    SqlMgr();
    ~SqlMgr();

    struct Bind;
    bool validDb(int db) const { return db == DOWNLOAD_DB || db == FINISH_DB; }
    sqlite3 *&handle(int db) { return db == DOWNLOAD_DB ? m_pDownloadDb : m_pFinishDb; }
    sqlite3 *handle(int db) const { return db == DOWNLOAD_DB ? m_pDownloadDb : m_pFinishDb; }
    // rewrite: the fresh file of a rewrite (no log, no syncs).
    bool openKeyed(int db, const QString &path, bool rewrite = false);
    void closeHandle(int db);
    // Opens the file a commit left for its first use; false when closed.
    bool ensureOpen(int db);
    // Waits for the close of the file a rewrite replaces.
    void finishClosing(int db);
    void finalizeStatements(int db);
    static int CheckKey(sqlite3 *h);
    // The values are bound in place: they outlive the run.
    bool run(int db, const QByteArray &sql, std::initializer_list<Bind> binds, QList<QVariantMap> *rows,
             bool logSuccess = true);
    // 1 when the table holds a row, 0 when empty, -1 when unreadable.
    int hasRows(int db);
    QByteArray keyFor(int db) const;
    void ensureKeyFile() const;
    // Moves the rows of this user's older file in the application folder
    // into the open database, then removes that file (read once).
    void adoptLegacy(int db);
    // Inserts rows read elsewhere, keeping their index and time; an index
    // already present keeps its row.
    bool insertAdopted(int db, const QList<QVariantMap> &rows);

    mutable std::recursive_mutex m_mutex;
    QString m_strKeyPath;
    sqlite3 *m_pDownloadDb = nullptr;
    QString m_strDownloadPath;
    sqlite3 *m_pFinishDb = nullptr;
    QString m_strFinishPath;
    bool m_rewriting[2] = {false, false};
    // The file was opened by init: only then may it be rewritten or removed.
    bool m_opened[2] = {false, false};
    // The new file of a commit, not yet opened again.
    bool m_reopen[2] = {false, false};
    // The close of the file a rewrite replaces, on a worker: the result of
    // sqlite3_close_v2.
    std::future<int> m_closing[2];
    // Rows inserted into the fresh file, for the log.
    long long m_rewriteRows[2] = {0, 0};
    // Salt of each open file, kept for its rewrite (same key, no second
    // derivation).
    QByteArray m_salt[2];
    // Prepared row statements of each open file, by their text.
    std::map<QByteArray, sqlite3_stmt *> m_statements[2];
};
