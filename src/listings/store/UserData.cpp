#include "listings/store/UserData.h"

#include "listings/store/SqlStatement.h"
#include "listings/store/StoreTransaction.h"

#include <QFileInfo>
#include <QStringList>

namespace {

const char *const Schema = R"sql(
PRAGMA user.journal_mode = WAL;
PRAGMA user.synchronous = NORMAL;
CREATE TABLE IF NOT EXISTS user.user_meta(key TEXT PRIMARY KEY, value INTEGER);
CREATE TABLE IF NOT EXISTS user.favourite(channel TEXT PRIMARY KEY, names TEXT NOT NULL, position INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS user.reminder(
  id INTEGER PRIMARY KEY, channel TEXT NOT NULL, channel_name TEXT NOT NULL, start INTEGER NOT NULL, stop INTEGER,
  title TEXT NOT NULL, moved_from INTEGER, alerted INTEGER NOT NULL DEFAULT 0, UNIQUE(channel, start, title));
CREATE TABLE IF NOT EXISTS user.channel_choice(
  joined INTEGER NOT NULL, a_source TEXT NOT NULL, a_id TEXT NOT NULL, b_source TEXT NOT NULL, b_id TEXT NOT NULL,
  UNIQUE(a_source, a_id, b_source, b_id));
CREATE TABLE IF NOT EXISTS user.stream_choice(
  source TEXT NOT NULL, name TEXT NOT NULL, tvg_id TEXT NOT NULL, guide_channel TEXT NOT NULL, PRIMARY KEY(source, name, tvg_id));
CREATE TABLE IF NOT EXISTS user.stream_group(
  source TEXT NOT NULL, grp TEXT NOT NULL, radio INTEGER NOT NULL, PRIMARY KEY(source, grp));
CREATE TABLE IF NOT EXISTS user.stream_check(address TEXT PRIMARY KEY, answered INTEGER NOT NULL, checked INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS user.stream_played(channel TEXT PRIMARY KEY, address TEXT NOT NULL, played INTEGER NOT NULL);
INSERT OR IGNORE INTO user.user_meta(key, value) VALUES('schema', 1);
)sql";

// The tables that the guide's file held before the user's data had a file of its own.
const char *const UserTables[] = {"favourite", "reminder", "channel_choice", "stream_choice", "stream_group"};

bool exec(sqlite3 *db, const QByteArray &sql)
{
    return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

QString lastError(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// Copies a table's rows from the guide's file and then drops it there, in two steps, so that a
// crash between them leaves the rows in both files (copied again, without doubles, next time)
// and never in neither. A table that cannot be copied is renamed out of the way, rows and all.
bool moveOut(sqlite3 *db, const char *table)
{
    QStringList columns;
    {
        // Both statements end before the table may be dropped.
        SqlStatement there(db, "SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = ?1");
        if (!there)
            return false;
        there.bindAt(1, QString::fromLatin1(table));
        if (!there.nextRow())
            return true;
        SqlStatement info(db, (QByteArray("PRAGMA user.table_info(") + table + ")").constData());
        while (info && info.nextRow())
            columns << info.textAt(1);
    }
    const QByteArray list = columns.join(u", ").toUtf8();
    {
        StoreTransaction copy(db, StoreTransaction::File::User);
        if (copy && exec(db, QByteArray("INSERT OR IGNORE INTO user.") + table + "(" + list + ") SELECT " + list
                                 + " FROM main." + table)
            && copy.commit()) {
            StoreTransaction drop(db, StoreTransaction::File::Guide);
            return drop && exec(db, QByteArray("DROP TABLE main.") + table) && drop.commit();
        }
    }
    StoreTransaction rename(db, StoreTransaction::File::Guide);
    return rename && exec(db, QByteArray("ALTER TABLE main.") + table + " RENAME TO " + table + "_unconverted")
        && rename.commit();
}

} // namespace

QString userdata::pathFor(const QString &guidePath)
{
    const QFileInfo guide(guidePath);
    return guide.absolutePath() + u'/' + guide.completeBaseName() + QStringLiteral("-user.sqlite");
}

bool userdata::attach(sqlite3 *db, const QString &guidePath, QString *error)
{
    SqlStatement attach(db, "ATTACH DATABASE ?1 AS user");
    if (attach)
        attach.bindAt(1, pathFor(guidePath));
    if (!attach || !attach.execute() || !exec(db, Schema)) {
        if (error)
            *error = lastError(db);
        return false;
    }
    for (const char *table : UserTables)
        if (!moveOut(db, table)) {
            if (error)
                *error = lastError(db);
            return false;
        }
    return true;
}
