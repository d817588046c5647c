// dl-db DIR (download|finish)
// Prints the task index of every row of "download.db" or "finish.db" in DIR
// (the user's state folder "vorla-suite", or the application folder of an
// older version), one a line, opened with the key of "DlDbKey.ini" there (or
// the built-in one). Exit code 0, or 1 when the file cannot be opened or read
// (a missing file lists nothing).
#include <QFile>
#include <QSettings>
#include <QString>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The keys the program writes into its key file on first use.
const char *const kDefaultKeys[2] = {"C3D1B27A9E0F4C58A6D2E71B08F39C4D", "B7E24F09D1A36C8E5F0B92D4A7C1E683"};
const char *const kKeyNames[2] = {"Database/DownloadDbKey", "Database/FinishDbKey"};
const char *const kFiles[2] = {"download.db", "finish.db"};
const char *const kTables[2] = {"DOWNLOAD_DATA", "FINISH_DATA"};

struct DbClose {
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
struct StmtFree {
    void operator()(sqlite3_stmt *st) const { sqlite3_finalize(st); }
};

} // namespace

int main(int argc, char **argv)
{
    const int which = argc == 3 ? (std::strcmp(argv[2], "download") == 0 ? 0
                                   : std::strcmp(argv[2], "finish") == 0 ? 1
                                                                         : -1)
                                : -1;
    if (which < 0) {
        std::fprintf(stderr, "usage: dl-db DIR (download|finish)\n");
        return 2;
    }
    const QString dir = QFile::decodeName(argv[1]);
    const QString path = dir + QLatin1Char('/') + QLatin1String(kFiles[which]);
    if (!QFile::exists(path))
        return 0;
    QByteArray key = QSettings(dir + QStringLiteral("/DlDbKey.ini"), QSettings::IniFormat)
                         .value(QLatin1String(kKeyNames[which]))
                         .toString()
                         .toUtf8();
    if (key.isEmpty())
        key = kDefaultKeys[which];
    sqlite3 *raw = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    const std::unique_ptr<sqlite3, DbClose> db(raw);
    if (opened != SQLITE_OK || sqlite3_key(db.get(), key.constData(), key.size()) != SQLITE_OK) {
        std::fprintf(stderr, "dl-db: cannot open %s\n", QFile::encodeName(path).constData());
        return 1;
    }
    sqlite3_busy_timeout(db.get(), 5000);
    const QByteArray sql = QByteArray("select task_index from ") + kTables[which] + " order by task_index";
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "dl-db: cannot read %s: %s\n", QFile::encodeName(path).constData(),
                     sqlite3_errmsg(db.get()));
        return 1;
    }
    const std::unique_ptr<sqlite3_stmt, StmtFree> stmt(st);
    int step;
    while ((step = sqlite3_step(stmt.get())) == SQLITE_ROW)
        std::printf("%s\n", reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 0)));
    return step == SQLITE_DONE ? 0 : 1;
}
