/*
 * Unit tests for how guide entries become web addresses. CalendarTokens splits a date into the
 * pieces the address rules use, composeAddress adds a rule's part to a base value, and
 * GuideChooser reads tv.dat from a program folder, composes the address for the guide day and
 * sends it to a web view. GuideDay decides which date is used, and navigationUrl turns an address
 * into a URL or throws a Failure. The chooser tests build a temporary program folder and a set of
 * fakes for the clock, dialogs, guide day and web view. They choose catalogue entries and compare
 * the navigations the fake view recorded.
 */
#include "web/NavigationAddress.h"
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
// A tv.dat whose every value names its own section and key, so an address shows what was read.
const QString MarkerTvDat = u"[CCTV]\r\nCCTVMAIN=http://h/CCTV/CCTVMAIN/\r\nCCTVINDEX=http://h/CCTV/CCTVINDEX/\r\n"
                            u"一周电影电视=http://h/CCTV/一周电影电视/\r\n一周体育赛事=http://h/CCTV/一周体育赛事/\r\n"
                            u"CCTV=http://h/CCTV/CCTV/\r\nCCTVDOWNLOAD=http://h/CCTV/CCTVDOWNLOAD/\r\n"
                            u"[OTV]\r\nOTVMAIN=http://h/OTV/OTVMAIN/\r\nOTVDOWNLOAD=http://h/OTV/OTVDOWNLOAD/\r\n"
                            u"[STVOTV]\r\nURL=http://h/STVOTV/URL/\r\n"
                            u"[STV]\r\nSTVMAIN=http://h/STV/STVMAIN/\r\n电视节目变更=http://h/STV/电视节目变更/\r\n"
                            u"SBNMAIN=http://h/STV/SBNMAIN/\r\nSBN=  http://h/STV/SBN/  \r\nSTVDOWNLOAD=http://h/STV/STVDOWNLOAD/\r\n"
                            u"[SETV]\r\nSETVINDEX=http://h/SETV/SETVINDEX/\r\nSETV=http://h/SETV/SETV/\r\n"
                            u"[AHTV]\r\nAH=http://h/AHTV/AH/\r\nAHINDEX=http://h/AHTV/AHINDEX/\r\n"
                            u"[CQTV]\r\nCQ=http://h/CQTV/CQ/\r\nCQTVMAIN=http://h/CQTV/CQTVMAIN/\r\n"
                            u"[BTV1]\r\nBTV1=http://h/BTV1/BTV1/\r\nBTVMAIN=http://h/BTV1/BTVMAIN/\r\n"
                            u"[HNTV]\r\nHNTV=http://h/HNTV/HNTV/\r\nHNTVMAIN=http://h/HNTV/HNTVMAIN/\r\n"
                            u"[JXTV]\r\nJXTV=http://h/JXTV/JXTV/\r\n[SDTV]\r\nSDTV=http://h/SDTV/SDTV/\r\n"
                            u"[YNTV]\r\nYNTV=http://h/YNTV/YNTV/\r\n[NMTV]\r\nNMTV=http://h/NMTV/NMTV/\r\n"
                            u"[SXTV]\r\nSXTV=http://h/SXTV/SXTV/\r\n[NXTV]\r\nNXTV=http://h/NXTV/NXTV/\r\n"
                            u"[上海人民广播电台]\r\n上海人民广播电台=http://h/上海人民广播电台/\r\n"
                            u"[上海东方广播电台]\r\n上海东方广播电台=http://h/上海东方广播电台/\r\n"
                            u"[中央人民广播电台]\r\n中央人民广播电台=http://h/中央人民广播电台/\r\n"_s;

// What each entry opens on Monday 5 January 2004 with the tv.dat above, written out by hand.
const std::pair<const char16_t *, const char16_t *> EntryAddresses[] = {
    {u"CCTV_MAIN", u"http://h/CCTV/CCTVMAIN/"},
    {u"CCTVINDEX", u"http://h/CCTV/CCTVINDEX/"},
    {u"一周电影电视", u"http://h/CCTV/一周电影电视/"},
    {u"一周体育赛事", u"http://h/CCTV/一周体育赛事/"},
    {u"CCTV1", u"http://h/CCTV/CCTV/20040105/1.shtml"},
    {u"CCTV2", u"http://h/CCTV/CCTV/20040105/2.shtml"},
    {u"CCTV3", u"http://h/CCTV/CCTV/20040105/3.shtml"},
    {u"CCTV4", u"http://h/CCTV/CCTV/20040105/4.shtml"},
    {u"CCTV5", u"http://h/CCTV/CCTV/20040105/5.shtml"},
    {u"CCTV6", u"http://h/CCTV/CCTV/20040105/6.shtml"},
    {u"CCTV7", u"http://h/CCTV/CCTV/20040105/7.shtml"},
    {u"CCTV8", u"http://h/CCTV/CCTV/20040105/8.shtml"},
    {u"CCTV9", u"http://h/CCTV/CCTV/20040105/9.shtml"},
    {u"CCTV10", u"http://h/CCTV/CCTV/20040105/10.shtml"},
    {u"CCTV11", u"http://h/CCTV/CCTV/20040105/11.shtml"},
    {u"CCTV12", u"http://h/CCTV/CCTV/20040105/12.shtml"},
    {u"CCTV13NEWS", u"http://h/CCTV/CCTV/20040105/13.shtml"},
    {u"OTV_MAIN", u"http://h/OTV/OTVMAIN/"},
    {u"OTV新闻娱乐", u"http://h/STVOTV/URL/?proyear=2004&promonth=1&proday=05&prochannel=ch8"},
    {u"otv戏剧", u"http://h/STVOTV/URL/?proyear=2004&promonth=1&proday=05&prochannel=ch9"},
    {u"OTV文艺", u"http://h/STVOTV/URL/?proyear=2004&promonth=1&proday=05&prochannel=ch7"},
    {u"OTV音乐", u"http://h/STVOTV/URL/?proyear=2004&promonth=1&proday=05&prochannel=ch10"},
    {u"STV_MAIN", u"http://h/STV/STVMAIN/"},
    {u"电视节目变更STV", u"http://h/STV/电视节目变更/"},
    {u"新闻综合频道", u"http://h/STVOTV/URL/?proyear=2004&promonth=1&proday=05&prochannel=ch1"},
    {u"生活时尚频道", u"http://h/STVOTV/URL/?proyear=2004&promonth=1&proday=05&prochannel=ch2"},
    {u"电视剧频道", u"http://h/STVOTV/URL/?proyear=2004&promonth=1&proday=05&prochannel=ch5"},
    {u"体育频道", u"http://h/STVOTV/URL/?proyear=2004&promonth=1&proday=05&prochannel=ch4"},
    {u"财经频道", u"http://h/STVOTV/URL/?proyear=2004&promonth=1&proday=05&prochannel=ch6"},
    {u"纪实频道", u"http://h/STVOTV/URL/?proyear=2004&promonth=1&proday=05&prochannel=ch3"},
    {u"SHETV_URL", u"http://h/SETV/SETVINDEX/"},
    {u"电视指南SETV", u"http://h/SETV/SETV/"},
    {u"SBN_MAIN", u"http://h/STV/SBNMAIN/"},
    {u"SBN电视指南", u"http://h/STV/SBN/year=2004&month=01&date=05"},
    {u"电视指南AH", u"http://h/AHTV/AH/1.html"},
    {u"安徽电视台网页", u"http://h/AHTV/AHINDEX/"},
    {u"电视指南CQTV", u"http://h/CQTV/CQ/1.html"},
    {u"CQTVURL", u"http://h/CQTV/CQTVMAIN/"},
    {u"电视指南BTV1", u"http://h/BTV1/BTV1/1.html"},
    {u"BTVURL", u"http://h/BTV1/BTVMAIN/"},
    {u"HNTV_FORECAST", u"http://h/HNTV/HNTV/1.html"},
    {u"HNTV_MAIN", u"http://h/HNTV/HNTVMAIN/"},
    {u"电视指南JX", u"http://h/JXTV/JXTV/1.html"},
    {u"电视指南SD", u"http://h/SDTV/SDTV/1.html"},
    {u"电视指南YN", u"http://h/YNTV/YNTV/1.html"},
    {u"电视指南NMG", u"http://h/NMTV/NMTV/"},
    {u"电视指南SX", u"http://h/SXTV/SXTV/1.html"},
    {u"电视指南NX", u"http://h/NXTV/NXTV/"},
    {u"CCTV_DOWNLOAD", u"http://h/CCTV/CCTVDOWNLOAD/"},
    {u"STVSBN_DOWNLOAD", u"http://h/STV/STVDOWNLOAD/"},
    {u"SHOTV_DOWNLOAD", u"http://h/OTV/OTVDOWNLOAD/"},
    {u"上海人民广播电台", u"http://h/上海人民广播电台/"},
    {u"上海东方广播电台", u"http://h/上海东方广播电台/"},
    {u"中央人民广播电台", u"http://h/中央人民广播电台/"},
};
} // namespace

// Qt Test runs each private slot as a test function. A slot ending in _data supplies the rows for
// the slot of the same name without that suffix.
class TestGuideAddresses : public QObject
{
    Q_OBJECT
private slots:
    void calendarTokens_data();
    void calendarTokens();
    void rulesAfterAnEmptyBase_data();
    void rulesAfterAnEmptyBase();
    void catalogueAddresses_data();
    void catalogueAddresses();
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

// The tokens column holds, in order: yyyymmdd, yyyy, the month without padding (m), the month
// padded to two digits (mm), the day padded (dd), and the weekday as a number from Monday 1 to
// Sunday 7. The October row has a two-digit month, so m and mm agree. The leap-day row is a
// Tuesday and yields 2.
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
    // The weekday is a number, so it is turned into text before the whole list is compared in
    // token order.
    const CalendarTokens t = CalendarTokens::forDate(date);
    QCOMPARE((QStringList{t.yyyymmdd, t.yyyy, t.m, t.mm, t.dd, QString::number(t.weekday)}), tokens);
}

// With an empty base, the result is only the part each rule appends. Plain adds nothing,
// CctvDatedPath adds yyyymmdd/N.shtml, and WeekdayPage adds the weekday number and .html.
// ChannelDatedQuery adds a query with the month unpadded, the day padded and chN. SbnDatedQuery
// adds padded fields with no leading '?', so any '?' must already end the tv.dat value, as "b?"
// does in datedRulesForAChosenDay.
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
    // Every row uses a Monday, so WeekdayPage gives 1.html; the tokens come from the date alone,
    // not from a clock.
    QCOMPARE(composeAddress(rule, parameter, QString(), CalendarTokens::forDate(QDate(2004, 1, 5))), address);
}

// Adds one row per EntryAddresses pair, named by the entry's name in UTF-8 so that failures show
// which entry broke.
void TestGuideAddresses::catalogueAddresses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    for (auto [name, address] : EntryAddresses)
        QTest::newRow(QString::fromUtf16(name).toUtf8()) << QString::fromUtf16(name) << QString::fromUtf16(address);
}

// Entry name to address: a wrong file, section, key, rule or number in the catalogue fails here.
void TestGuideAddresses::catalogueAddresses()
{
    QFETCH(QString, name);
    QFETCH(QString, address);
    // Each row gets its own temporary program folder, so the tv.dat written here is the only one
    // read.
    TempProgramDir dir;
    dir.writeText(u"TV.DAT"_s, MarkerTvDat); // upper case on disk: both name forms find it
    FakeServiceSet fakes;
    // Noon on the day the expected addresses assume, far from midnight, so the dated rules give
    // 20040105 and weekday 1.
    fakes.clock.time = QDateTime(QDate(2004, 1, 5), QTime(12, 0));
    FakeWebView web;
    // The chooser takes the folder, the view to navigate and the fake dialogs and guide day. The
    // guide day is left following the calendar, so the clock's date is used.
    GuideChooser chooser(dir.path(), web, fakes.dialogs, fakes.guideDay);
    const GuideEntry *entry = GuideCatalogue::find(name);
    QVERIFY(entry);
    chooser.choose(*entry);
    // Exactly one navigation is expected, and an empty message list shows that the choice raised
    // no dialog.
    QCOMPARE(web.navigations, QStringList{address});
    QVERIFY(fakes.dialogs.messages.isEmpty());
}

// The catalogue has 51 entries, and the set of their control names is also 51, so no two entries
// share a name.
void TestGuideAddresses::catalogueShape()
{
    QCOMPARE(GuideCatalogue::entries().size(), 51);
    QSet<QString> names;
    for (const GuideEntry &e : GuideCatalogue::entries())
        names.insert(e.controlName);
    QCOMPARE(names.size(), 51);
    // find returns null for each of these names, so they are not catalogue keys.
    for (const char *none : {"电视指南GX", "CUSTOM1", "GOOGLE", "bar1", "kelvaro"})
        QVERIFY2(!GuideCatalogue::find(QString::fromUtf8(none)), none);
    // Station home pages have keys of their own, beside their guide entries.
    for (const char *home : {"CQTVURL", "BTVURL", "HNTV_MAIN"})
        QCOMPARE(GuideCatalogue::find(QString::fromUtf8(home))->rule, AddressRule::Plain);
}

// Every entry of the catalogue has its row above, so none goes untested.
void TestGuideAddresses::everyEntryComposesFromTvDat()
{
    // Collects the names of the hand-written table, then requires each entry of both lists to have
    // a row there.
    QSet<QString> named;
    for (auto [name, address] : EntryAddresses)
        named.insert(QString::fromUtf16(name));
    for (const GuideEntry &e : GuideCatalogue::entries() + GuideCatalogue::homePageEntries())
        QVERIFY2(named.contains(e.controlName), qPrintable(e.controlName));
    // Because this is a set, 54 here means the table holds 54 distinct names.
    QCOMPARE(named.size(), 54);
}

void TestGuideAddresses::weekdayFollowsTheCalendarAtChoice()
{
    // Whatever the locale's day names, and a run past midnight asks for the new day's page.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // The file is named in lower case here, whereas catalogueAddresses writes TV.DAT.
    TempProgramDir dir;
    dir.writeText(u"tv.dat"_s, u"[HNTV]\r\nHNTV=http://hn/\r\n[CCTV]\r\nCCTV=http://c/\r\n"_s);
    FakeServiceSet fakes;
    FakeWebView web;
    // One second before midnight on a Sunday, so the weekday page is 7.html.
    fakes.clock.time = QDateTime(QDate(2004, 1, 11), QTime(23, 59, 59)); // Sunday
    GuideChooser chooser(dir.path(), web, fakes.dialogs, fakes.guideDay);
    chooser.choose(*GuideCatalogue::find(u"HNTV_FORECAST"_s));
    // The same chooser, after midnight, gives 1.html and a CCTV1 path for the Monday. This shows
    // the tokens are taken from the clock at each choose, not when the chooser is built.
    fakes.clock.time = QDateTime(QDate(2004, 1, 12), QTime(0, 0, 1)); // Monday
    chooser.choose(*GuideCatalogue::find(u"HNTV_FORECAST"_s));
    chooser.choose(*GuideCatalogue::find(u"CCTV1"_s));
    QCOMPARE(web.navigations, (QStringList{u"http://hn/7.html"_s, u"http://hn/1.html"_s,
                                           u"http://c/20040112/1.shtml"_s}));
    // Puts back the C locale so later tests do not inherit the Chinese default.
    QLocale::setDefault(QLocale::c());
}

// The addresses column follows the order in which the test function chooses the five entries. In
// "tomorrow across a month end", the 31st plus one day is the 1st of February, a Sunday, so the AH
// page is 7.html. For the year end, the 30th plus two days is a Saturday, giving 6.html. The NMG
// entry is Plain and stays "nm" on every row.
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
    // Short bases make the appended part easy to read. "s" plus the ChannelDatedQuery part becomes
    // "s?proyear=...", and "b?" plus the SbnDatedQuery part becomes "b?year=...".
    dir.writeText(u"tv.dat"_s, u"[CCTV]\r\nCCTV=c/\r\n[STVOTV]\r\nURL=s\r\n[STV]\r\nSBN=b?\r\n"
                               u"[AHTV]\r\nAH=ah/\r\n[NMTV]\r\nNMTV=nm\r\n"_s);
    FakeServiceSet fakes;
    FakeWebView web;
    fakes.clock.time = QDateTime(today, QTime(12, 0));
    // setDaysAhead is called only for a nonzero offset, so the first row keeps the guide day
    // following the calendar.
    if (daysAhead)
        fakes.guideDay.setDaysAhead(daysAhead);
    GuideChooser chooser(dir.path(), web, fakes.dialogs, fakes.guideDay);
    for (const char *entry : {"CCTV5", "OTV新闻娱乐", "SBN电视指南", "电视指南AH", "电视指南NMG"})
        chooser.choose(*GuideCatalogue::find(QString::fromUtf8(entry)));
    QCOMPARE(web.navigations, addresses);
}

// setDaysAhead fixes a date computed from today at the moment of the call. Later clock changes do
// not move it: at 23:59:59 on the 31st plus one day gives the 1st, and after midnight it stays the
// 1st. followCalendar, or setDate with a null QDate, makes date() track today() again.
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

// No tv.dat is written, and the fake view refuses every navigation with the given Failure. The
// chooser must turn that into exactly one critical box, whose text is the description and whose
// title is the number as decimal text.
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

// Addresses without a scheme open as http. This includes host:port forms, which a plain QUrl parse
// would read as a scheme named after the host. A path with a backslash becomes a file URL with
// forward slashes, and an empty address gives an empty URL.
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
    // Compares the URL's string form, so the query and fragment must come through unchanged.
    QCOMPARE(navigationUrl(address).toString(), url);
}

// Each address must throw a Failure with a nonzero number and a description that quotes the
// address. QFAIL is reached only when no exception is thrown. The second address has a space in
// its host and a port above 65535.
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

// QTEST_MAIN builds the application object and runs every slot. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestGuideAddresses)
#include "tst_guide_addresses.moc"
