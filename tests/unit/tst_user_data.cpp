// The user's own data in a file of its own: a guide file of the older layout gives its user rows
// over once; deleting the guide's file loses none of them; a transaction locks its own file alone
// and rolls back when it ends uncommitted, a throw included.
#include "listings/store/ListingsStore.h"
#include "listings/store/ReminderTable.h"
#include "listings/store/StoreTransaction.h"
#include "listings/store/UserData.h"
#include "support/ImportedGuide.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {
const QByteArray Guide = "<tv><channel id='c1'><display-name>甲台</display-name></channel>"
                         "<programme start='20261213100000 +0800' stop='20261213110000 +0800' channel='c1'><title>甲</title></programme></tv>";
constexpr qint64 Now = 1797166800;

// Rows of a table in a file, read as any program would.
int rowsIn(const QString &file, const char *table)
{
    sqlite3 *db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *row = nullptr;
        if (sqlite3_prepare_v2(db, (QByteArray("SELECT count(*) FROM ") + table).constData(), -1, &row, nullptr) == SQLITE_OK
            && sqlite3_step(row) == SQLITE_ROW)
            count = sqlite3_column_int(row, 0);
        sqlite3_finalize(row);
    }
    sqlite3_close(db);
    return count;
}

bool run(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A connection to a guide file and its user file, as the store makes them.
sqlite3 *connectTo(const QString &guide)
{
    sqlite3 *db = nullptr;
    sqlite3_open(guide.toUtf8().constData(), &db);
    sqlite3_busy_timeout(db, 50);
    const QByteArray attach = "ATTACH '" + userdata::pathFor(guide).toUtf8() + "' AS user";
    run(db, "PRAGMA journal_mode = WAL");
    run(db, attach.constData());
    run(db, "PRAGMA user.journal_mode = WAL");
    run(db, "CREATE TABLE IF NOT EXISTS main.meta(key TEXT PRIMARY KEY, value INTEGER);"
            "CREATE TABLE IF NOT EXISTS user.user_meta(key TEXT PRIMARY KEY, value INTEGER);"
            "CREATE TABLE IF NOT EXISTS main.g(x); CREATE TABLE IF NOT EXISTS user.u(x);");
    return db;
}
} // namespace

class TestUserData : public QObject
{
    Q_OBJECT
private slots:
    // A guide file as the program kept it until now, the user's rows among the guide's: opened,
    // every user row is in the user's file and none is left in the guide's.
    void olderFileConvertedOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"guide.sqlite"_s);
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        QVERIFY(run(db,
                    "CREATE TABLE meta(key TEXT PRIMARY KEY, value INTEGER); INSERT INTO meta VALUES('schema', 2);"
                    "CREATE TABLE favourite(channel TEXT PRIMARY KEY, names TEXT NOT NULL, position INTEGER NOT NULL);"
                    "CREATE TABLE reminder(id INTEGER PRIMARY KEY, channel TEXT NOT NULL, channel_name TEXT NOT NULL,"
                    " start INTEGER NOT NULL, stop INTEGER, title TEXT NOT NULL, moved_from INTEGER,"
                    " alerted INTEGER NOT NULL DEFAULT 0, UNIQUE(channel, start, title));"
                    "CREATE TABLE channel_choice(joined INTEGER NOT NULL, a_source TEXT NOT NULL, a_id TEXT NOT NULL,"
                    " b_source TEXT NOT NULL, b_id TEXT NOT NULL, UNIQUE(a_source, a_id, b_source, b_id));"
                    "CREATE TABLE stream_choice(source TEXT NOT NULL, name TEXT NOT NULL, tvg_id TEXT NOT NULL,"
                    " guide_channel TEXT NOT NULL, PRIMARY KEY(source, name, tvg_id));"
                    "CREATE TABLE stream_group(source TEXT NOT NULL, grp TEXT NOT NULL, radio INTEGER NOT NULL, PRIMARY KEY(source, grp));"
                    "INSERT INTO favourite VALUES('c1', '甲台', 1), ('c2', '乙台', 2);"
                    "INSERT INTO reminder(channel, channel_name, start, stop, title) VALUES('c1', '甲台', 1797166800, 1797170400, '甲');"
                    "INSERT INTO channel_choice VALUES(1, 'http://a/', 'x', 'http://b/', 'y'), (0, 'http://a/', 'z', 'http://b/', 'w');"
                    "INSERT INTO stream_choice VALUES('http://p/', 'CCTV1', '', 'c1');"
                    "INSERT INTO stream_group VALUES('http://p/', '广播', 1);"));
        sqlite3_close(db);

        for (int open = 0; open < 2; ++open) { // the second time, nothing more to do
            ListingsStore store(path);
            QVERIFY(store.open());
            QCOMPARE(store.reminders()->all().size(), 1);
        }
        const QString user = userdata::pathFor(path);
        QCOMPARE(user, dir.filePath(u"guide-user.sqlite"_s));
        for (const auto &[table, rows] : {std::pair{"favourite", 2}, {"reminder", 1}, {"channel_choice", 2},
                                          {"stream_choice", 1}, {"stream_group", 1}}) {
            QCOMPARE(rowsIn(user, table), rows);
            QCOMPARE(rowsIn(path, table), -1); // no such table in the guide's file
        }
    }

    // The guide's file is a cache: deleted, it is made again, and the user's data is all there.
    void guideFileDeletedUserDataKept()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"guide.sqlite"_s);
        {
            const std::unique_ptr<ListingsStore> store = storeOf(path, Guide, Now);
            QVERIFY(store);
            QVERIFY(store->setFavourite(u"c1"_s, true));
            QVERIFY(store->reminders()->add(u"c1"_s, 1797127200, u"甲"_s).has_value()); // 10:00 in Beijing
        }
        for (const QString &suffix : {u""_s, u"-wal"_s, u"-shm"_s})
            QFile::remove(path + suffix);
        const std::unique_ptr<ListingsStore> again = storeOf(path, Guide, Now);
        QVERIFY(again);
        QCOMPARE(again->favourites(), QStringList{u"c1"_s});
        QCOMPARE(again->reminders()->all().size(), 1);
    }

    // A transaction locks its own file alone; ended without a commit, by a throw too, nothing of
    // it stays.
    void transactions()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"guide.sqlite"_s);
        sqlite3 *importer = connectTo(path), *user = connectTo(path);
        {
            StoreTransaction guide(importer, StoreTransaction::File::Guide);
            QVERIFY(guide);
            QVERIFY(run(importer, "INSERT INTO g VALUES(1)"));
            // The user's file is free meanwhile; the guide's is not.
            StoreTransaction mine(user, StoreTransaction::File::User);
            QVERIFY(mine);
            QVERIFY(run(user, "INSERT INTO u VALUES(1)"));
            QVERIFY(mine.commit());
            StoreTransaction second(user, StoreTransaction::File::Guide);
            QVERIFY(!second);
            QVERIFY(second.wasBusy());
            QVERIFY(guide.commit());
        }
        try {
            StoreTransaction mine(user, StoreTransaction::File::User);
            QVERIFY(mine);
            QVERIFY(run(user, "INSERT INTO u VALUES(2)"));
            throw std::runtime_error("a failure halfway");
        } catch (const std::runtime_error &) {
        }
        {
            StoreTransaction guide(importer, StoreTransaction::File::Guide);
            QVERIFY(run(importer, "INSERT INTO g VALUES(2)"));
        }
        sqlite3_close(importer);
        sqlite3_close(user);
        QCOMPARE(rowsIn(path, "g"), 1);
        QCOMPARE(rowsIn(userdata::pathFor(path), "u"), 1);
    }
};

QTEST_GUILESS_MAIN(TestUserData)
#include "tst_user_data.moc"
