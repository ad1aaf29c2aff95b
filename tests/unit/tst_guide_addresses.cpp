#include "browser/NavigationAddress.h"
#include "guides/CalendarTokens.h"
#include "guides/GuideCatalogue.h"
#include "guides/GuideChooser.h"
#include "guides/GuideDay.h"
#include "support/FakeServices.h"
#include "support/TempProgramDir.h"

#include <QSet>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// A tv.dat whose every value names its own section and key, so each row shows what it read.
QString markerTvDat()
{
    QString text;
    QString last;
    auto entries = GuideCatalogue::entries() + GuideCatalogue::homePageEntries();
    std::sort(entries.begin(), entries.end(), [](auto &a, auto &b) { return a.section < b.section; });
    for (const GuideEntry &e : entries) {
        if (e.section != last)
            text += u"["_s + e.section + u"]\r\n"_s;
        last = e.section;
        text += e.key + u"=  http://h/"_s + e.section + u'/' + e.key + u"/  \r\n"_s;
    }
    return text;
}
} // namespace

class TestGuideAddresses : public QObject
{
    Q_OBJECT
private slots:
    void calendarTokens_data();
    void calendarTokens();
    void rulesAfterAnEmptyBase_data();
    void rulesAfterAnEmptyBase();
    void catalogueRows_data();
    void catalogueRows();
    void catalogueShape();
    void everyEntryComposesFromTvDat();
    void weekdayFollowsTheCalendarAtChoice();
    void datedRulesForAChosenDay_data();
    void datedRulesForAChosenDay();
    void guideDayIsADateNotAnOffset();
    void refusedAddressShowsErrorBox();
    void navigationUrls_data();
    void navigationUrls();
    void unparseableAddressFails();
};

void TestGuideAddresses::calendarTokens_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QStringList>("tokens"); // yyyymmdd yyyy m mm dd weekday
    QTest::newRow("5 January 2004, Monday") << QDate(2004, 1, 5) << QStringList{"20040105", "2004", "1", "01", "05", "1"};
    QTest::newRow("25 October 2004, Monday") << QDate(2004, 10, 25) << QStringList{"20041025", "2004", "10", "10", "25", "1"};
    QTest::newRow("Sunday 11 January 2004") << QDate(2004, 1, 11) << QStringList{"20040111", "2004", "1", "01", "11", "7"};
    QTest::newRow("29 February 2028") << QDate(2028, 2, 29) << QStringList{"20280229", "2028", "2", "02", "29", "2"};
}

void TestGuideAddresses::calendarTokens()
{
    QFETCH(QDate, date);
    QFETCH(QStringList, tokens);
    const CalendarTokens t = CalendarTokens::forDate(date);
    QCOMPARE((QStringList{t.yyyymmdd, t.yyyy, t.m, t.mm, t.dd, QString::number(t.weekday)}), tokens);
}

void TestGuideAddresses::rulesAfterAnEmptyBase_data()
{
    QTest::addColumn<AddressRule>("rule");
    QTest::addColumn<int>("parameter");
    QTest::addColumn<QString>("address");
    QTest::newRow("Plain") << AddressRule::Plain << 0 << "";
    QTest::newRow("CctvDatedPath 1") << AddressRule::CctvDatedPath << 1 << "20040105/1.shtml";
    QTest::newRow("CctvDatedPath 13") << AddressRule::CctvDatedPath << 13 << "20040105/13.shtml";
    QTest::newRow("WeekdayPage") << AddressRule::WeekdayPage << 0 << "1.html";
    QTest::newRow("ChannelDatedQuery ch1") << AddressRule::ChannelDatedQuery << 1
                                           << "?proyear=2004&promonth=1&proday=05&prochannel=ch1";
    QTest::newRow("ChannelDatedQuery ch10") << AddressRule::ChannelDatedQuery << 10
                                            << "?proyear=2004&promonth=1&proday=05&prochannel=ch10";
    QTest::newRow("SbnDatedQuery: no ? and no channel") << AddressRule::SbnDatedQuery << 0
                                                        << "year=2004&month=01&date=05";
}

void TestGuideAddresses::rulesAfterAnEmptyBase()
{
    QFETCH(AddressRule, rule);
    QFETCH(int, parameter);
    QFETCH(QString, address);
    QCOMPARE(composeAddress(rule, parameter, QString(), CalendarTokens::forDate(QDate(2004, 1, 5))), address);
}

void TestGuideAddresses::catalogueRows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("row"); // file|section|key|rule|parameter|caption
    auto row = [](const char *name, const char *r) { QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(r); };
    row("CCTV_MAIN", "\\TV.DAT|CCTV|CCTVMAIN|0|0|中央电视台主页");
    row("CCTVINDEX", "\\TV.DAT|CCTV|CCTVINDEX|0|0|中央电视台电视指南首页");
    row("一周电影电视", "\\tv.dat|CCTV|一周电影电视|0|0|一周电影电视");
    row("一周体育赛事", "\\tv.dat|CCTV|一周体育赛事|0|0|一周体育赛事");
    row("CCTV1", "\\tv.dat|CCTV|CCTV|1|1|中央电视台一套　　　　新闻综合");
    row("CCTV2", "\\tv.dat|CCTV|CCTV|1|2|中央电视台二套　　　　经济娱乐");
    row("CCTV3", "\\tv.dat|CCTV|CCTV|1|3|中央电视台三套　　　　文　　艺");
    row("CCTV4", "\\tv.dat|CCTV|CCTV|1|4|中央电视台四套　　　　国　　际");
    row("CCTV5", "\\tv.dat|CCTV|CCTV|1|5|中央电视台五套　　　　体　　育");
    row("CCTV6", "\\tv.dat|CCTV|CCTV|1|6|中央电视台六套　　　　电　　影");
    row("CCTV7", "\\tv.dat|CCTV|CCTV|1|7|中央电视台七套　　　　农　　业");
    row("CCTV8", "\\tv.dat|CCTV|CCTV|1|8|中央电视台八套　　　　青　　少");
    row("CCTV9", "\\tv.dat|CCTV|CCTV|1|9|中央电视台九套　　　　国　　际");
    row("CCTV10", "\\tv.dat|CCTV|CCTV|1|10|中央电视台十套　　　　科　　技");
    row("CCTV11", "\\tv.dat|CCTV|CCTV|1|11|中央电视台十一套　　　戏　　剧");
    row("CCTV12", "\\tv.dat|CCTV|CCTV|1|12|中央电视台十二套　　　西　　部");
    row("CCTV13NEWS", "\\tv.dat|CCTV|CCTV|1|13|中央电视台新闻频道　　新　　闻");
    row("OTV_MAIN", "\\tv.dat|OTV|OTVMAIN|0|0|上海东方电视台主页");
    row("OTV新闻娱乐", "\\tv.dat|STVOTV|URL|3|8|新闻娱乐");
    row("otv戏剧", "\\tv.dat|STVOTV|URL|3|9|戏剧");
    row("OTV文艺", "\\tv.dat|STVOTV|URL|3|7|文艺");
    row("OTV音乐", "\\tv.dat|STVOTV|URL|3|10|音乐");
    row("STV_MAIN", "\\tv.dat|STV|STVMAIN|0|0|上海电视台主页");
    row("电视节目变更STV", "\\tv.dat|STV|电视节目变更|0|0|电视节目变更");
    row("新闻综合频道", "\\tv.dat|STVOTV|URL|3|1|新闻综合频道");
    row("生活时尚频道", "\\tv.dat|STVOTV|URL|3|2|生活时尚频道");
    row("电视剧频道", "\\tv.dat|STVOTV|URL|3|5|电视剧频道");
    row("体育频道", "\\tv.dat|STVOTV|URL|3|4|体育频道");
    row("财经频道", "\\tv.dat|STVOTV|URL|3|6|财经频道");
    row("纪实频道", "\\tv.dat|STVOTV|URL|3|3|纪实频道");
    row("SHETV_URL", "\\tv.dat|SETV|SETVINDEX|0|0|上海教育台主页");
    row("电视指南SETV", "\\tv.dat|SETV|SETV|0|0|电视指南");
    row("SBN_MAIN", "\\tv.dat|STV|SBNMAIN|0|0|上海东方卫视主页");
    row("SBN电视指南", "\\tv.dat|STV|SBN|4|0|电视指南");
    row("电视指南AH", "\\tv.dat|AHTV|AH|2|0|电视指南");
    row("安徽电视台网页", "\\tv.dat|AHTV|AHINDEX|0|0|安徽电视台网页");
    row("电视指南CQTV", "\\tv.dat|CQTV|CQ|2|0|电视指南");
    row("电视指南BTV1", "\\tv.dat|BTV1|BTV1|2|0|电视指南");
    row("HNTV_FORECAST", "\\tv.dat|HNTV|HNTV|2|0|电视指南");
    row("电视指南JX", "\\tv.dat|JXTV|JXTV|2|0|电视指南");
    row("电视指南SD", "\\tv.dat|SDTV|SDTV|2|0|电视指南");
    row("电视指南YN", "\\tv.dat|YNTV|YNTV|2|0|电视指南");
    row("电视指南NMG", "\\tv.dat|NMTV|NMTV|0|0|电视指南");
    row("电视指南SX", "\\tv.dat|SXTV|SXTV|2|0|电视指南");
    row("电视指南NX", "\\tv.dat|NXTV|NXTV|0|0|电视指南");
    row("CCTV_DOWNLOAD", "\\TV.DAT|CCTV|CCTVDOWNLOAD|0|0|中央电视台");
    row("STVSBN_DOWNLOAD", "\\TV.DAT|STV|STVDOWNLOAD|0|0|上海电视台、上海卫视");
    row("SHOTV_DOWNLOAD", "\\TV.DAT|OTV|OTVDOWNLOAD|0|0|上海东方电视台");
    row("上海人民广播电台", "\\tv.dat|上海人民广播电台|上海人民广播电台|0|0|上海人民广播电台");
    row("上海东方广播电台", "\\tv.dat|上海东方广播电台|上海东方广播电台|0|0|上海东方广播电台");
    row("中央人民广播电台", "\\tv.dat|中央人民广播电台|中央人民广播电台|0|0|中央人民广播电台");
}

void TestGuideAddresses::catalogueRows()
{
    QFETCH(QString, name);
    QFETCH(QString, row);
    const GuideEntry *e = GuideCatalogue::find(name);
    QVERIFY(e);
    QCOMPARE(QStringList({e->fileName, e->section, e->key, QString::number(int(e->rule)),
                          QString::number(e->parameter), e->caption})
                 .join(u'|'),
             row);
}

void TestGuideAddresses::catalogueShape()
{
    QCOMPARE(GuideCatalogue::entries().size(), 51);
    QSet<QString> names;
    for (const GuideEntry &e : GuideCatalogue::entries())
        names.insert(e.controlName);
    QCOMPARE(names.size(), 51);
    for (const char *none : {"电视指南GX", "CUSTOM1", "GOOGLE", "bar1", "kelvaro"})
        QVERIFY2(!GuideCatalogue::find(QString::fromUtf8(none)), none);
    // Station home pages have keys of their own, beside their guide entries.
    for (const char *home : {"CQTVURL", "BTVURL", "HNTV_MAIN"})
        QCOMPARE(GuideCatalogue::find(QString::fromUtf8(home))->rule, AddressRule::Plain);
}

void TestGuideAddresses::everyEntryComposesFromTvDat()
{
    TempProgramDir dir;
    dir.writeText(u"TV.DAT"_s, markerTvDat()); // upper case on disk: both name forms find it
    FakeServiceSet fakes;
    FakeWebView web;
    GuideChooser chooser(dir.path(), web, fakes.dialogs, fakes.guideDay);
    const CalendarTokens t = CalendarTokens::forDate(QDate(2004, 1, 5));
    for (const GuideEntry &e : GuideCatalogue::entries() + GuideCatalogue::homePageEntries()) {
        web.navigations.clear();
        chooser.choose(*GuideCatalogue::find(e.controlName));
        const QString base = u"http://h/"_s + e.section + u'/' + e.key + u'/';
        QCOMPARE(web.navigations, QStringList{composeAddress(e.rule, e.parameter, base, t)});
    }
    QVERIFY(fakes.dialogs.messages.isEmpty());

    // A few rows spelt out, so the shared formula above cannot hide a fault.
    auto open = [&](const char *name) {
        web.navigations.clear();
        chooser.choose(*GuideCatalogue::find(QString::fromUtf8(name)));
        return web.navigations.value(0);
    };
    QCOMPARE(open("CCTV13NEWS"), u"http://h/CCTV/CCTV/20040105/13.shtml"_s);
    QCOMPARE(open("OTV音乐"), u"http://h/STVOTV/URL/?proyear=2004&promonth=1&proday=05&prochannel=ch10"_s);
    QCOMPARE(open("SBN电视指南"), u"http://h/STV/SBN/year=2004&month=01&date=05"_s);
    QCOMPARE(open("电视指南AH"), u"http://h/AHTV/AH/1.html"_s);
    QCOMPARE(open("电视指南NMG"), u"http://h/NMTV/NMTV/"_s);
}

void TestGuideAddresses::weekdayFollowsTheCalendarAtChoice()
{
    // Whatever the locale's day names, and a run past midnight asks for the new day's page.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    TempProgramDir dir;
    dir.writeText(u"tv.dat"_s, u"[HNTV]\r\nHNTV=http://hn/\r\n[CCTV]\r\nCCTV=http://c/\r\n"_s);
    FakeServiceSet fakes;
    FakeWebView web;
    fakes.clock.time = QDateTime(QDate(2004, 1, 11), QTime(23, 59, 59)); // Sunday
    GuideChooser chooser(dir.path(), web, fakes.dialogs, fakes.guideDay);
    chooser.choose(*GuideCatalogue::find(u"HNTV_FORECAST"_s));
    fakes.clock.time = QDateTime(QDate(2004, 1, 12), QTime(0, 0, 1)); // Monday
    chooser.choose(*GuideCatalogue::find(u"HNTV_FORECAST"_s));
    chooser.choose(*GuideCatalogue::find(u"CCTV1"_s));
    QCOMPARE(web.navigations, (QStringList{u"http://hn/7.html"_s, u"http://hn/1.html"_s,
                                           u"http://c/20040112/1.shtml"_s}));
    QLocale::setDefault(QLocale::c());
}

void TestGuideAddresses::datedRulesForAChosenDay_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("daysAhead");
    QTest::addColumn<QStringList>("addresses"); // CCTV5, OTV新闻娱乐, SBN电视指南, 电视指南AH, 电视指南NMG
    QTest::newRow("following the calendar") << QDate(2004, 1, 5) << 0
        << QStringList{u"c/20040105/5.shtml"_s, u"s?proyear=2004&promonth=1&proday=05&prochannel=ch8"_s,
                       u"b?year=2004&month=01&date=05"_s, u"ah/1.html"_s, u"nm"_s};
    QTest::newRow("tomorrow across a month end, a Sunday") << QDate(2004, 1, 31) << 1
        << QStringList{u"c/20040201/5.shtml"_s, u"s?proyear=2004&promonth=2&proday=01&prochannel=ch8"_s,
                       u"b?year=2004&month=02&date=01"_s, u"ah/7.html"_s, u"nm"_s};
    QTest::newRow("day after tomorrow across a year end") << QDate(2004, 12, 30) << 2
        << QStringList{u"c/20050101/5.shtml"_s, u"s?proyear=2005&promonth=1&proday=01&prochannel=ch8"_s,
                       u"b?year=2005&month=01&date=01"_s, u"ah/6.html"_s, u"nm"_s};
    QTest::newRow("tomorrow on a leap day") << QDate(2004, 2, 28) << 1
        << QStringList{u"c/20040229/5.shtml"_s, u"s?proyear=2004&promonth=2&proday=29&prochannel=ch8"_s,
                       u"b?year=2004&month=02&date=29"_s, u"ah/7.html"_s, u"nm"_s};
    QTest::newRow("Sunday to Monday") << QDate(2004, 10, 24) << 1
        << QStringList{u"c/20041025/5.shtml"_s, u"s?proyear=2004&promonth=10&proday=25&prochannel=ch8"_s,
                       u"b?year=2004&month=10&date=25"_s, u"ah/1.html"_s, u"nm"_s};
}

void TestGuideAddresses::datedRulesForAChosenDay()
{
    QFETCH(QDate, today);
    QFETCH(int, daysAhead);
    QFETCH(QStringList, addresses);
    TempProgramDir dir;
    dir.writeText(u"tv.dat"_s, u"[CCTV]\r\nCCTV=c/\r\n[STVOTV]\r\nURL=s\r\n[STV]\r\nSBN=b?\r\n"
                               u"[AHTV]\r\nAH=ah/\r\n[NMTV]\r\nNMTV=nm\r\n"_s);
    FakeServiceSet fakes;
    FakeWebView web;
    fakes.clock.time = QDateTime(today, QTime(12, 0));
    if (daysAhead)
        fakes.guideDay.setDaysAhead(daysAhead);
    GuideChooser chooser(dir.path(), web, fakes.dialogs, fakes.guideDay);
    for (const char *entry : {"CCTV5", "OTV新闻娱乐", "SBN电视指南", "电视指南AH", "电视指南NMG"})
        chooser.choose(*GuideCatalogue::find(QString::fromUtf8(entry)));
    QCOMPARE(web.navigations, addresses);
}

void TestGuideAddresses::guideDayIsADateNotAnOffset()
{
    FixedClock clock(QDateTime(QDate(2004, 12, 31), QTime(23, 59, 59)));
    GuideDay day(clock);
    QVERIFY(day.followsCalendar());
    QCOMPARE(day.date(), QDate(2004, 12, 31));

    day.setDaysAhead(1);
    QCOMPARE(day.date(), QDate(2005, 1, 1));
    clock.time = QDateTime(QDate(2005, 1, 1), QTime(0, 0, 1));
    QCOMPARE(day.date(), QDate(2005, 1, 1)); // not the 2nd
    QVERIFY(!day.followsCalendar());
    clock.time = QDateTime(QDate(2005, 1, 3), QTime(9, 0));
    QCOMPARE(day.date(), QDate(2005, 1, 1));
    QCOMPARE(day.today(), QDate(2005, 1, 3));

    day.followCalendar();
    QVERIFY(day.followsCalendar());
    QCOMPARE(day.date(), QDate(2005, 1, 3));
    clock.time = QDateTime(QDate(2005, 1, 4), QTime(0, 0, 1));
    QCOMPARE(day.date(), QDate(2005, 1, 4));

    day.setDate(QDate(2004, 2, 29));
    QCOMPARE(day.date(), QDate(2004, 2, 29));
    day.setDate(QDate()); // no date: the calendar again
    QVERIFY(day.followsCalendar());
    QCOMPARE(day.date(), QDate(2005, 1, 4));
}

void TestGuideAddresses::refusedAddressShowsErrorBox()
{
    TempProgramDir dir;
    FakeServiceSet fakes;
    FakeWebView web;
    web.refuse = Failure{-2147467259, u"无法打开地址。"_s};
    GuideChooser chooser(dir.path(), web, fakes.dialogs, fakes.guideDay);
    chooser.choose(*GuideCatalogue::find(u"CCTV5"_s));
    QCOMPARE(fakes.dialogs.messages.size(), 1);
    const auto &box = fakes.dialogs.messages.first();
    QCOMPARE(box.text, u"无法打开地址。"_s);
    QCOMPARE(box.title, std::optional<QString>(u"-2147467259"_s));
    QCOMPARE(box.icon, MessageIcon::Critical);
}

void TestGuideAddresses::navigationUrls_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("url");
    QTest::newRow("empty does nothing") << "" << "";
    QTest::newRow("web address") << "http://www.cctv.com/a/b.shtml" << "http://www.cctv.com/a/b.shtml";
    QTest::newRow("no scheme opens as http") << "www.sina.com.cn" << "http://www.sina.com.cn";
    QTest::newRow("host and port without scheme") << "localhost:8080/x" << "http://localhost:8080/x";
    QTest::newRow("host and port, nothing after") << "localhost:8080" << "http://localhost:8080";
    QTest::newRow("host and port, then a query") << "localhost:8080?x=1" << "http://localhost:8080?x=1";
    QTest::newRow("host and port, then a fragment") << "host:8080#top" << "http://host:8080#top";
    QTest::newRow("file address") << "file:///opt/orvinta/welcome.htm" << "file:///opt/orvinta/welcome.htm";
    QTest::newRow("plain path joined the old way") << "/opt/orvinta\\aboutme.htm" << "file:///opt/orvinta/aboutme.htm";
    QTest::newRow("query kept") << "http://h/p?proyear=2004&promonth=1" << "http://h/p?proyear=2004&promonth=1";
}

void TestGuideAddresses::navigationUrls()
{
    QFETCH(QString, address);
    QFETCH(QString, url);
    QCOMPARE(navigationUrl(address).toString(), url);
}

void TestGuideAddresses::unparseableAddressFails()
{
    for (const QString &bad : {u"http://"_s, u"http://exa mple.com:99999/"_s}) {
        try {
            navigationUrl(bad);
            QFAIL(qPrintable(u"accepted "_s + bad));
        } catch (const Failure &f) {
            QVERIFY(f.number != 0);
            QVERIFY(f.description.contains(bad));
        }
    }
}

QTEST_MAIN(TestGuideAddresses)
#include "tst_guide_addresses.moc"
