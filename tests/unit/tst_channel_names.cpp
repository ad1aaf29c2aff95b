/*
 * Checks that one channel's spellings, as playlists, guide files and the panel's channel list
 * write them, fold to one key, and that channels which only look alike get different keys. Most
 * tests build a ChannelNameRules from the shipped alias table and compare what key(), keys(),
 * sameChannel() or channelkeys::ofName give. The guide match test also feeds those keys to
 * matchChannel through a small hash of guide channels. The rules-free channelNameKey serves as a
 * floor: any pair it joins, the table-based key must join too. init gives each test a fresh
 * XDG_DATA_HOME in a temporary directory, and cleanup deletes it.
 */
#include "listings/names/NameFolding.h"
#include "listings/names/ChannelMatchRule.h"
#include "listings/names/ChannelNameRules.h"
#include "profile/ProfileLocation.h"
#include "support/TempProgramDir.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Resolved from the fixtures directory to the data directory's alias table, so these tests check
// the table's real content and not a copy.
const QString shippedTable = QStringLiteral(ORVINTA_FIXTURES "/../../data/channel-aliases.txt");

// The panel's rule before the guide had rules of its own, kept to check that what it joined
// stays joined.
QString earlierKey(const QString &name)
{
    // Folds full-width ASCII to ASCII, drops separators, lowercases, then strips quality suffixes.
    // For example "ｃｃｔｖ５ｓｄ" becomes "cctv5sd" and then "cctv5".
    QString key;
    for (QChar c : name) {
        char16_t u = c.unicode();
        if (u >= 0xff01 && u <= 0xff5e)
            u = char16_t(u - 0xfee0);
        if (u == ' ' || u == '-' || u == '_' || u == '.' || u == 0x3000 || u == 0x00b7 || u == 0x2010
            || u == 0x2013 || u == 0x2014 || u == '\t')
            continue;
        key.append(QChar(u).toLower());
    }
    // Suffixes are tried in this order, so "x标清hd" loses "hd" only after "标清" was already tested;
    // the size check keeps a name that is nothing but a suffix, so "hd" stays "hd".
    for (const QString &suffix : {u"高清"_s, u"标清"_s, u"hd"_s, u"sd"_s})
        if (key.size() > suffix.size() && key.endsWith(suffix))
            key.chop(suffix.size());
    return key;
}

// Creates the parent directories first, so a user table can be written into a fresh, empty home; a
// failed open fails the calling test.
void writeUtf8(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}
} // namespace

// One channel however many files name it, and look-alikes kept apart.
class TestChannelNames : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void shippedTableIsClean();
    void pairs_data();
    void pairs();
    void whatJoinedStaysJoined();
    void entriesMeetTheirChannels_data();
    void entriesMeetTheirChannels();
    void sameChannelByIdOrName();
    void laterTablesAddAndWin();
    void usersTableExtendsTheShippedOne();
    void programDirOfTheUsersOwnHoldsTheTable();
    void badTablesAreReportedAndLoseNothing();

private:
    // Temporary home of the current test, owned here so that cleanup's reset deletes it.
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestChannelNames::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    // Set before every test, so each test's ProfileLocation lookups start from an empty directory.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home->path()));
}

void TestChannelNames::cleanup()
{
    m_home.reset();
}

// Every line a channel of its own: no name moved between lines, no two lines joined.
void TestChannelNames::shippedTableIsClean()
{
    ChannelNameRules rules;
    QVERIFY(rules.addTableFile(shippedTable));
    // Loading the shipped table must raise no warning at all, not merely succeed.
    QCOMPARE(rules.warnings(), QStringList());
    QFile file(shippedTable);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QHash<QString, QString> lineOfChannel;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        // A line's first name stands for its channel, since a line adds its names to the channel
        // of its first name (see laterTablesAddAndWin).
        const QString channel = rules.key(line.section(u'|', 0, 0));
        // Two lines whose first names share a key would be one channel split over two lines; the
        // message shows both lines.
        QVERIFY2(!lineOfChannel.contains(channel), qPrintable(line + u" / "_s + lineOfChannel.value(channel)));
        lineOfChannel.insert(channel, line);
    }
    // The lower bound stops an empty or misread table from passing with nothing to compare.
    QVERIFY(lineOfChannel.size() > 60);
}

void TestChannelNames::pairs_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    // Each row is two spellings and whether they must be one channel; the first group needs
    // folding alone, the second the shipped table.
    QTest::addColumn<bool>("same");
    // By the rules alone.
    QTest::newRow("full width") << u"ＣＣＴＶ１"_s << u"CCTV-1"_s << true;
    QTest::newRow("HD") << u"CCTV1 HD"_s << u"CCTV-1"_s << true;
    QTest::newRow("综合 and 高清") << u"CCTV1综合 高清"_s << u"CCTV-1"_s << true;
    QTest::newRow("brackets") << u"CCTV-1 (综合)"_s << u"CCTV1"_s << true;
    QTest::newRow("middle dot") << u"CCTV·1"_s << u"CCTV1"_s << true;
    QTest::newRow("traditional and 高清") << u"湖南衛視"_s << u"湖南卫视高清"_s << true;
    QTest::newRow("traditional 頻道") << u"鳳凰衛視中文台"_s << u"凤凰卫视中文频道"_s << true;
    QTest::newRow("台 after a name") << u"翡翠台"_s << u"翡翠"_s << true;
    QTest::newRow("综合频道") << u"新闻综合频道"_s << u"新闻综合"_s << true;
    QTest::newRow("4K after Chinese") << u"湖南卫视 4K"_s << u"湖南卫视"_s << true;
    QTest::newRow("4K 超高清 after Chinese") << u"北京卫视4K超高清"_s << u"北京卫视"_s << true;
    QTest::newRow("4K after a number") << u"CCTV16 4K"_s << u"CCTV-16"_s << true;
    QTest::newRow("plus, full width") << u"CCTV-5＋ HD"_s << u"CCTV5+"_s << true;
    // Marks that tell channels apart, such as "+", a second digit or 4K/8K, must survive folding,
    // unlike HD, 高清 or brackets.
    QTest::newRow("plus is another channel") << u"CCTV5+"_s << u"CCTV5"_s << false;
    QTest::newRow("1 is not 10") << u"CCTV1"_s << u"CCTV10"_s << false;
    QTest::newRow("1 is not 11") << u"CCTV-1 HD"_s << u"CCTV-11"_s << false;
    QTest::newRow("4K is a channel") << u"CCTV-4K"_s << u"CCTV-4"_s << false;
    QTest::newRow("4K HD is 4K") << u"CCTV-4K HD"_s << u"CCTV-4"_s << false;
    QTest::newRow("4K is not 8K") << u"CCTV-4K"_s << u"CCTV-8K"_s << false;
    QTest::newRow("8K is a channel") << u"CCTV8K"_s << u"CCTV8"_s << false;
    QTest::newRow("UHD after a name") << u"CCTV UHD"_s << u"CCTV"_s << false;
    QTest::newRow("台 of a place") << u"邢台"_s << u"邢"_s << false;
    QTest::newRow("another province") << u"湖南卫视"_s << u"河南卫视"_s << false;
    QTest::newRow("another 卫视") << u"东方卫视"_s << u"东南卫视"_s << false;
    // A name that is only a quality word must not fold down to the empty name.
    QTest::newRow("HD alone is a name") << u"HD"_s << u""_s << false;
    // By the shipped table.
    QTest::newRow("中央电视台综合频道") << u"中央电视台综合频道"_s << u"CCTV1 HD"_s << true;
    QTest::newRow("央视一套") << u"央视一套"_s << u"CCTV-1 综合"_s << true;
    QTest::newRow("央视 is not CCTV-10") << u"中央一台"_s << u"中央十台"_s << false;
    QTest::newRow("体育赛事 is 5+") << u"CCTV-5+ 体育赛事"_s << u"CCTV5＋"_s << true;
    QTest::newRow("体育 is not 5+") << u"CCTV-5 体育"_s << u"CCTV-5+ 体育赛事"_s << false;
    QTest::newRow("4K channel by its Chinese name") << u"中央电视台4K超高清频道"_s << u"CCTV-4K"_s << true;
    QTest::newRow("4K channel is not CCTV-1") << u"中央电视台4K超高清频道"_s << u"中央电视台综合频道"_s << false;
    QTest::newRow("4K UHD") << u"CCTV 4K UHD"_s << u"CCTV-4K"_s << true;
    QTest::newRow("Latin name") << u"Hunan TV"_s << u"湖南衛視 HD"_s << true;
    QTest::newRow("上海东方卫视") << u"上海东方卫视"_s << u"Dragon TV"_s << true;
    QTest::newRow("凤凰中文") << u"鳳凰衛視中文台"_s << u"凤凰中文"_s << true;
    QTest::newRow("凤凰资讯 is not 中文") << u"凤凰资讯"_s << u"凤凰中文"_s << false;
    QTest::newRow("Jade") << u"TVB Jade"_s << u"無綫翡翠台"_s << true;
    QTest::newRow("Jade is not Pearl") << u"翡翠台"_s << u"明珠台"_s << false;
    QTest::newRow("CCTV News is CGTN") << u"CCTV-NEWS"_s << u"CGTN"_s << true;
    QTest::newRow("CCTV News is not CCTV-13") << u"CCTV News"_s << u"CCTV新闻"_s << false;
    QTest::newRow("CCTV-4 Europe is not CCTV-4") << u"CCTV-4 欧洲"_s << u"CCTV-4 中文国际"_s << false;
}

void TestChannelNames::pairs()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    ChannelNameRules rules;
    QVERIFY(rules.addTableFile(shippedTable));
    // Checked both ways round, so key() is compared freshly from each side.
    QCOMPARE(rules.key(a) == rules.key(b), same);
    QCOMPARE(rules.key(b) == rules.key(a), same);
    // The table only joins: what the rules alone join stays joined.
    if (channelNameKey(a) == channelNameKey(b))
        QVERIFY(same);
}

// The panel's channels.dat and the guide's files were matched by an earlier rule; every pair
// of their spellings it joined, the guide's rules join too.
void TestChannelNames::whatJoinedStaysJoined()
{
    // Lines are split at CRLF and decoded as GB18030; ';' lines are comments, and each other line
    // with '=' past its first character gives the '|'-separated names after it.
    QFile map(QStringLiteral(ORVINTA_FIXTURES "/../../data/channels.dat"));
    QVERIFY(map.open(QIODevice::ReadOnly));
    // Seed spellings cover full-width, underscore, suffix and bare "HD"/"SD" forms alongside the
    // file's names.
    QStringList names{u"CCTV5 高清"_s, u"CCTV-5HD"_s, u"ｃｃｔｖ５ｓｄ"_s, u"CCTV 5+ HD"_s, u"cctv_5+"_s,
                      u"新闻台 标清"_s, u"HD"_s, u"SD"_s, u"湖南卫视HD"_s, u"CCTV-13 新闻 高清"_s};
    const QString text = QStringDecoder("GB18030").decode(map.readAll());
    for (const QString &line : text.split(u"\r\n"_s))
        if (const qsizetype at = line.indexOf(u'='); at > 0 && !line.startsWith(u';'))
            names << line.mid(at + 1).split(u'|');
    QVERIFY(names.size() > 60);
    // Every ordered pair, quadratic in the name count; only this one direction is required, so
    // channelNameKey may join pairs earlierKey kept apart.
    for (const QString &a : names)
        for (const QString &b : names)
            if (earlierKey(a) == earlierKey(b))
                QVERIFY2(channelNameKey(a) == channelNameKey(b), qPrintable(a + u" / "_s + b));
}

void TestChannelNames::entriesMeetTheirChannels_data()
{
    // A guide's channel names (one guide, so channels of one key stay apart), an entry's name as
    // real playlists write it, and the guide channel it must go to: "" for none, "?" for a choice
    // left to the user.
    QTest::addColumn<QStringList>("guide");
    // Each row: the guide's channel names, an entry's name and the expected guide channel, with ""
    // for none and "?" for undecided.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("expected");
    // Holds 5 next to 5+ and 1 next to 10, so every CCTV row has a near miss to land on wrongly.
    const QStringList cctv{u"CCTV1"_s, u"CCTV3"_s, u"CCTV5"_s, u"CCTV5+"_s, u"CCTV9"_s, u"CCTV10"_s};
    QTest::newRow("quality in brackets") << cctv << u"CCTV-1 (1080p)"_s << u"CCTV1"_s;
    QTest::newRow("status in brackets") << cctv << u"CCTV-5 [Not 24/7]"_s << u"CCTV5"_s;
    QTest::newRow("Latin name and quality") << QStringList{u"湖南卫视"_s} << u"Hunan TV (2160p)"_s << u"湖南卫视"_s;
    QTest::newRow("traditional, quality, status") << QStringList{u"北京卫视"_s} << u"北京衛視 (1080p) [Geo-blocked]"_s << u"北京卫视"_s;
    QTest::newRow("zero-padded") << cctv << u"CCTV-01"_s << u"CCTV1"_s;
    QTest::newRow("zero-padded 9") << cctv << u"CCTV-09"_s << u"CCTV9"_s;
    QTest::newRow("10 stays 10") << cctv << u"CCTV-10"_s << u"CCTV10"_s;
    QTest::newRow("decoration") << cctv << u"♢CCTV3"_s << u"CCTV3"_s;
    QTest::newRow("pay channel with prefix") << QStringList{u"世界地理"_s} << u"CCTV-世界地理"_s << u"世界地理"_s;
    QTest::newRow("pay channel, prefix joined") << QStringList{u"CCTV世界地理"_s} << u"世界地理"_s << u"CCTV世界地理"_s;
    QTest::newRow("CGTN英语") << QStringList{u"CGTN"_s, u"CGTN纪录"_s} << u"CGTN英语"_s << u"CGTN"_s;
    QTest::newRow("CGTN 英语高清") << QStringList{u"CGTN"_s, u"CGTN纪录"_s} << u"CGTN 英语高清"_s << u"CGTN"_s;
    QTest::newRow("CGTN西班牙语") << QStringList{u"CGTN西语"_s, u"CGTN"_s} << u"CGTN西班牙语"_s << u"CGTN西语"_s;
    QTest::newRow("龙江卫视") << QStringList{u"黑龙江卫视"_s, u"吉林卫视"_s} << u"龙江卫视"_s << u"黑龙江卫视"_s;
    QTest::newRow("吉林延边卫视") << QStringList{u"延边卫视"_s, u"吉林卫视"_s} << u"吉林延边卫视"_s << u"延边卫视"_s;
    QTest::newRow("农林卫视") << QStringList{u"陕西农林卫视"_s, u"陕西卫视"_s} << u"农林卫视"_s << u"陕西农林卫视"_s;
    QTest::newRow("呼市新闻综合") << QStringList{u"呼和浩特新闻综合"_s} << u"呼市新闻综合"_s << u"呼和浩特新闻综合"_s;
    QTest::newRow("中国教育") << QStringList{u"中国教育1台"_s, u"中国教育2台"_s} << u"中国教育"_s << u"中国教育1台"_s;
    QTest::newRow("CETV1高清") << QStringList{u"中国教育1台"_s, u"中国教育2台"_s} << u"CETV1高清"_s << u"中国教育1台"_s;
    QTest::newRow("CETV-1") << QStringList{u"中国教育1台"_s, u"中国教育2台"_s} << u"CETV-1"_s << u"中国教育1台"_s;
    // An exact name beats an alias, whichever file the entry comes from; an alias that names
    // two channels of the guide goes to neither.
    const QStringList hainan{u"旅游卫视"_s, u"海南卫视"_s};
    QTest::newRow("exact over alias") << hainan << u"海南卫视"_s << u"海南卫视"_s;
    QTest::newRow("exact over alias, other") << hainan << u"旅游卫视 HD"_s << u"旅游卫视"_s;
    // Both guide channels are reached through this alias and neither by an exact name, so the
    // match must stay undecided.
    QTest::newRow("alias of two") << hainan << u"Hainan TV"_s << u"?"_s;
    QTest::newRow("alias of one") << QStringList{u"旅游卫视"_s} << u"海南卫视"_s << u"旅游卫视"_s;
    QTest::newRow("卡酷少儿 exact") << QStringList{u"卡酷动画"_s, u"卡酷少儿"_s} << u"卡酷少儿"_s << u"卡酷少儿"_s;
    // Apart where the guide has both.
    QTest::newRow("5+ is not 5") << cctv << u"CCTV5+"_s << u"CCTV5+"_s;
    QTest::newRow("5 is not 5+") << cctv << u"CCTV-5 HD"_s << u"CCTV5"_s;
    const QStringList four{u"CCTV-4"_s, u"CCTV-4 欧洲"_s, u"CCTV-4 美洲"_s};
    QTest::newRow("CCTV-4") << four << u"CCTV4"_s << u"CCTV-4"_s;
    QTest::newRow("CCTV-4 欧洲") << four << u"CCTV-4欧洲"_s << u"CCTV-4 欧洲"_s;
    QTest::newRow("CCTV-4 美洲") << four << u"CCTV4 美洲 (720p)"_s << u"CCTV-4 美洲"_s;
    QTest::newRow("CGTN纪录 is not CGTN") << QStringList{u"CGTN"_s, u"CGTN纪录"_s} << u"CGTN纪录"_s << u"CGTN纪录"_s;
    QTest::newRow("湖南经视 is not 湖南卫视") << QStringList{u"湖南卫视"_s, u"湖南经视"_s} << u"湖南经视"_s << u"湖南经视"_s;
    QTest::newRow("湖南经视 has none") << QStringList{u"湖南卫视"_s} << u"湖南经视"_s << u""_s;
    const QStringList beijing{u"北京卫视"_s, u"北京卫视4K"_s};
    QTest::newRow("北京卫视4K where both are") << beijing << u"北京卫视 4K"_s << u"北京卫视4K"_s;
    QTest::newRow("北京卫视 where both are") << beijing << u"北京卫视"_s << u"北京卫视"_s;
    QTest::newRow("北京卫视 (1080p) where both are") << beijing << u"北京衛視 (1080p) [Geo-blocked]"_s << u"北京卫视"_s;
    QTest::newRow("北京卫视4K where one is") << QStringList{u"北京卫视"_s} << u"北京卫视4K"_s << u"北京卫视"_s;
    // HD and 高清 forms of one name meet two guide channels here, so neither wins.
    QTest::newRow("two of the rules") << QStringList{u"北京卫视"_s, u"北京卫视高清"_s} << u"北京卫视HD"_s << u"?"_s;
}

void TestChannelNames::entriesMeetTheirChannels()
{
    QFETCH(QStringList, guide);
    QFETCH(QString, entry);
    QFETCH(QString, expected);
    ChannelNameRules rules;
    QVERIFY(rules.addTableFile(shippedTable));
    // Each guide channel is filed under every key ofName gives it; a key reached by two channels
    // lists both, which is what lets a match stay undecided.
    QHash<QString, QStringList> byKey;
    for (const QString &channel : guide)
        for (const QString &key : channelkeys::ofName(rules, channel))
            byKey[key] << channel;
    // Empty first argument, and the entry's keys as a single group; the lambda answers which guide
    // channels share a key.
    const ChannelMatch match = matchChannel({}, {channelkeys::ofName(rules, entry)},
                                            [&](const QString &key) { return byKey.value(key); });
    // An undecided match reads as "?"; otherwise the chosen channel is compared, and it is empty
    // when nothing matched.
    QCOMPARE(match.undecided() ? u"?"_s : match.channel, expected);
    if (match.undecided())
        QVERIFY(match.candidates.size() > 1);
}

void TestChannelNames::sameChannelByIdOrName()
{
    ChannelNameRules rules;
    QVERIFY(rules.addTableFile(shippedTable));
    // Each side is an id and its names: equal ids join despite unrelated names.
    QVERIFY(rules.sameChannel(u"cctv1.cn"_s, {u"甲"_s}, u"cctv1.cn"_s, {u"乙"_s}));
    // Different ids still join when the names fold together through the table.
    QVERIFY(rules.sameChannel(u"cctv1.cn"_s, {u"CCTV-1 综合"_s}, u"CCTV1"_s, {u"CCTV1"_s}));
    QVERIFY(rules.sameChannel(u"a"_s, {u"Dragon TV"_s, u"东方卫视"_s}, u"b"_s, {u"SMG东方卫视"_s}));
    // Empty ids join nothing on their own, and 5 and 5+ stay apart by name.
    QVERIFY(!rules.sameChannel(u""_s, {u"CCTV5"_s}, u""_s, {u"CCTV5+"_s}));
    // Names that fold to nothing give no key, and two keyless channels are not one.
    QVERIFY(!rules.sameChannel(u""_s, {u"- -"_s}, u""_s, {u"__"_s})); // no name, no channel
    // keys() folds, joins through the table and drops duplicates: three spellings give one
    // "cctv1", and "-" gives none.
    QCOMPARE(rules.keys({u"CCTV-1"_s, u"CCTV1 HD"_s, u"中央一台"_s, u"-"_s}), QStringList{u"cctv1"_s});
}

void TestChannelNames::laterTablesAddAndWin()
{
    ChannelNameRules rules;
    // The first table joins Alpha to 甲台, and Beta and Gamma to 乙台.
    rules.addTable(u"甲台|Alpha\n乙台|Beta|Gamma\n"_s, u"shipped"_s);
    // The later table adds 阿尔法 to Alpha's channel and moves Gamma to Delta's; a move across tables
    // raises no warning, unlike one inside a single table.
    rules.addTable(u"# a user's\nAlpha|阿尔法\nDelta|Gamma\n"_s, u"mine"_s);
    QCOMPARE(rules.warnings(), QStringList());
    QCOMPARE(rules.key(u"阿尔法"_s), rules.key(u"甲台 HD"_s)); // added to the channel of its line's first name
    QCOMPARE(rules.key(u"Gamma"_s), rules.key(u"Delta"_s)); // moved by the later table
    QVERIFY(rules.key(u"Gamma"_s) != rules.key(u"Beta"_s));
    QCOMPARE(rules.key(u"Beta"_s), rules.key(u"乙台 HD"_s));
}

// An installed program reads the user's table after its own; /usr is one whatever the user.
void TestChannelNames::usersTableExtendsTheShippedOne()
{
    const QString mine = ProfileLocation::userDirectory() + u"/channel-aliases.txt"_s;
    writeUtf8(mine, u"# 我的\nCCTV-1|我家的一台\n"_s);
    // With /usr as the program directory, files() must list the user's table alone, and its line
    // joins 我家的一台 to CCTV-1 but not to CCTV-10.
    const ChannelNameRules rules(u"/usr"_s);
    QCOMPARE(rules.files(), QStringList{mine});
    QCOMPARE(rules.key(u"我家的一台"_s), rules.key(u"CCTV1"_s));
    QVERIFY(rules.key(u"我家的一台"_s) != rules.key(u"CCTV10"_s));
}

// A build's directory is the user's own: its table is the one to edit, the user folder's unread.
void TestChannelNames::programDirOfTheUsersOwnHoldsTheTable()
{
    TempProgramDir program;
    QVERIFY(QFile::copy(shippedTable, program.file(u"channel-aliases.txt"_s)));
    writeUtf8(ProfileLocation::userDirectory() + u"/channel-aliases.txt"_s, u"CCTV-1|我家的一台\n"_s);
    // The program directory holds a table, so that table is read and the user's is not: 我家的一台
    // stays apart from CCTV1.
    const ChannelNameRules rules(program.path());
    QCOMPARE(rules.files(), QStringList{program.file(u"channel-aliases.txt"_s)});
    QCOMPARE(rules.key(u"中央电视台综合频道"_s), rules.key(u"CCTV1"_s));
    QVERIFY(rules.key(u"我家的一台"_s) != rules.key(u"CCTV1"_s));
}

void TestChannelNames::badTablesAreReportedAndLoseNothing()
{
    TempProgramDir program;
    // Saved by an editor in the code page of the other data files, with a line that names one
    // channel only and a line of nothing but dashes.
    program.writeText(u"channel-aliases.txt"_s, u"CCTV-1|一台\r\n孤零零\r\n-|--\r\n甲|乙\r\n"_s);
    const ChannelNameRules rules(program.path());
    QCOMPARE(rules.key(u"一台"_s), rules.key(u"CCTV1"_s));
    QCOMPARE(rules.key(u"乙"_s), rules.key(u"甲"_s));
    QCOMPARE(rules.warnings().size(), 2);
    // Warnings name the offending line, counted from 1.
    QVERIFY2(rules.warnings().at(0).contains(u"第 2 行"_s), qPrintable(rules.warnings().at(0)));
    QVERIFY2(rules.warnings().at(1).contains(u"第 3 行"_s), qPrintable(rules.warnings().at(1)));

    // A name moved between two channels of one table is most likely a slip: said, and the later line wins.
    ChannelNameRules moved;
    // B moves from A's channel to C's inside one table: one warning, and the later line wins.
    moved.addTable(u"A|B\nC|B\n"_s, u"t"_s);
    QCOMPARE(moved.warnings().size(), 1);
    QCOMPARE(moved.key(u"B"_s), moved.key(u"C"_s));

    ChannelNameRules unreadable;
    // A missing file returns false with one warning, and key() still folds by the rules alone,
    // giving "cctv1".
    QVERIFY(!unreadable.addTableFile(program.file(u"missing.txt"_s)));
    QCOMPARE(unreadable.warnings().size(), 1);
    QCOMPARE(unreadable.key(u"CCTV-1 HD"_s), u"cctv1"_s);
}

QTEST_MAIN(TestChannelNames)
#include "tst_channel_names.moc"
