/*
 * Checks that channel lists sort in the expected order both through ChannelOrder in memory and
 * through SQLite ORDER BY using the collations that registerChannelCollation adds, with the same
 * rows for both paths. Each row is given already sorted; the tests scramble it with shuffled, sort
 * it, and compare. order() also checks compare() on each neighbouring pair. Entries are written
 * "number:name" or "name" and converted by channelsOf and entriesOf. The last test shows that
 * ChannelOrder given alias rules places a name by its channel.
 */
#include "listings/store/SqlStatement.h"
#include "listings/names/ChannelCollation.h"
#include "listings/names/ChannelNameRules.h"
#include "listings/names/ChannelOrder.h"

#include <QtTest>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {
const QString shippedTable = QStringLiteral(ORVINTA_FIXTURES "/../../data/channel-aliases.txt");

// "name" or "number:name".
QList<ChannelOrder::Channel> channelsOf(const QStringList &entries)
{
    QList<ChannelOrder::Channel> channels;
    for (const QString &entry : entries) {
        const qsizetype colon = entry.indexOf(u':');
        channels << ChannelOrder::Channel{colon < 0 ? QString() : entry.left(colon), entry.mid(colon + 1)};
    }
    return channels;
}

QStringList entriesOf(const QList<ChannelOrder::Channel> &channels)
{
    QStringList entries;
    for (const auto &channel : channels)
        entries << (channel.number.isEmpty() ? channel.name : channel.number + u':' + channel.name);
    return entries;
}
} // namespace

// Channels in the order people expect, in memory and in SQL alike.
class TestChannelOrder : public QObject
{
    Q_OBJECT
private slots:
    void order_data();
    void order();
    // Reuses order's rows so memory and SQL must agree on every case.
    void sql_data() { order_data(); }
    void sql();
    void aliasesPlaceANameWithItsChannel();

private:
    static QStringList shuffled(QStringList list);
};

QStringList TestChannelOrder::shuffled(QStringList list)
{
    // Reversed and rotated: no input is already in order by chance.
    std::reverse(list.begin(), list.end());
    if (list.size() > 2)
        std::rotate(list.begin(), list.begin() + 1, list.end());
    return list;
}

void TestChannelOrder::order_data()
{
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("numbers as numbers") << QStringList{u"频道0"_s, u"频道1"_s, u"频道2"_s, u"频道10"_s, u"频道100"_s,
                                                       u"频道1000"_s};
    QTest::newRow("CCTV") << QStringList{u"CCTV-1"_s, u"CCTV-2"_s, u"CCTV-3"_s, u"CCTV-5"_s, u"CCTV-5+"_s,
                                         u"CCTV-6"_s, u"CCTV-9"_s, u"CCTV-10"_s, u"CCTV-11"_s, u"CCTV-17"_s};
    QTest::newRow("spellings mixed") << QStringList{u"ＣＣＴＶ－１"_s, u"CCTV2"_s, u"cctv 3"_s, u"CCTV_5"_s, u"CCTV5＋"_s,
                                                    u"CCTV-10 HD"_s};
    QTest::newRow("leading zero") << QStringList{u"频道1"_s, u"频道02"_s, u"频道3"_s};
    QTest::newRow("case") << QStringList{u"alpha"_s, u"Beta"_s, u"gamma"_s};
    QTest::newRow("pinyin") << QStringList{u"安徽卫视"_s, u"北京卫视"_s, u"东方卫视"_s, u"湖北衛視"_s, u"湖南卫视"_s,
                                           u"浙江卫视"_s};
    // As Chinese channel lists: Latin letters and digits first, then Chinese by pinyin.
    QTest::newRow("Latin before Chinese") << QStringList{u"CCTV-1"_s, u"Jade"_s, u"安徽卫视"_s, u"湖南卫视"_s};
    QTest::newRow("digits, Latin, Chinese") << QStringList{u"4K 超高清"_s, u"CCTV-5+"_s, u"ＣＧＴＮ"_s, u"凤凰卫视"_s, u"广东卫视"_s};
    QTest::newRow("Chinese with a number") << QStringList{u"BTV 北京"_s, u"北京卫视"_s, u"中央1台"_s, u"中央10台"_s};
    QTest::newRow("asides tie, then as written") << QStringList{u"CCTV-1"_s, u"CCTV-1 HD"_s, u"CCTV1"_s};
    // Numbered channels come first, ordered as numbers (2, 10, 10.5, 101), then the unnumbered
    // ones by name.
    QTest::newRow("channel numbers first") << QStringList{u"2:浙江卫视"_s, u"10:安徽卫视"_s, u"10.5:CCTV-1"_s,
                                                          u"101:北京卫视"_s, u"CCTV-2"_s, u"东方卫视"_s};
}

void TestChannelOrder::order()
{
    QFETCH(QStringList, sorted);
    const ChannelOrder order;
    QList<ChannelOrder::Channel> channels = channelsOf(shuffled(sorted));
    order.sort(channels);
    QCOMPARE(entriesOf(channels), sorted);
    for (qsizetype i = 0; i + 1 < sorted.size(); ++i) {
        const auto pair = channelsOf({sorted.at(i), sorted.at(i + 1)});
        // Exactly -1, 1 and 0 are required, not just the sign, on each neighbouring pair and on a
        // pair with itself.
        QCOMPARE(order.compare(pair.at(0), pair.at(1)), -1);
        QCOMPARE(order.compare(pair.at(1), pair.at(0)), 1);
        QCOMPARE(order.compare(pair.at(0), pair.at(0)), 0);
    }
}

void TestChannelOrder::sql()
{
    QFETCH(QStringList, sorted);
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
    // The guard closes the in-memory database even when a failing QVERIFY returns early.
    const auto close = qScopeGuard([db] { sqlite3_close(db); });
    // Must come before the SELECT, which names both collations.
    QVERIFY(registerChannelCollation(db));
    QVERIFY(SqlStatement(db, "CREATE TABLE channel(number TEXT, name TEXT)").execute());
    for (const auto &channel : channelsOf(shuffled(sorted))) {
        SqlStatement insert(db, "INSERT INTO channel VALUES (?1, ?2)");
        insert.bindAt(1, channel.number);
        insert.bindAt(2, channel.name);
        QVERIFY(insert.execute());
    }
    // NULLIF(number, '') IS NULL is 0 for numbered rows and 1 for empty or NULL numbers, so
    // numbered rows sort first, then by number and then by name.
    SqlStatement select(db, "SELECT number, name FROM channel ORDER BY NULLIF(number, '') IS NULL, "
                            "number COLLATE orvinta_channel_number, name COLLATE orvinta_channel");
    QStringList entries;
    while (select.nextRow())
        entries << (select.textAt(0).isEmpty() ? select.textAt(1) : select.textAt(0) + u':' + select.textAt(1));
    QCOMPARE(entries, sorted);
}

// With the alias table a name sorts as its channel: 中央电视台综合频道 is CCTV-1.
void TestChannelOrder::aliasesPlaceANameWithItsChannel()
{
    ChannelNameRules rules;
    QVERIFY(rules.addTableFile(shippedTable));
    const QStringList names{u"CCTV-2"_s, u"中央电视台综合频道"_s, u"CCTV-5+"_s, u"CCTV-5 体育"_s, u"CCTV-1 HD"_s};
    // With the rules 中央电视台综合频道 sorts as CCTV-1, and CCTV-5 体育 comes before CCTV-5+.
    QCOMPARE(ChannelOrder(&rules).sorted(names),
             (QStringList{u"CCTV-1 HD"_s, u"中央电视台综合频道"_s, u"CCTV-2"_s, u"CCTV-5 体育"_s, u"CCTV-5+"_s}));
    // Without rules the same name falls after every Latin name, and CCTV-5+ precedes CCTV-5 体育.
    QCOMPARE(ChannelOrder().sorted(names),
             (QStringList{u"CCTV-1 HD"_s, u"CCTV-2"_s, u"CCTV-5+"_s, u"CCTV-5 体育"_s, u"中央电视台综合频道"_s}));
}

QTEST_MAIN(TestChannelOrder)
#include "tst_channel_order.moc"
