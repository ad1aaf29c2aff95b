/*
 * Holds the fixed menu entries as two static tables and looks them up by control name. Each entry
 * says where its stored value lives in tv.dat (file, section and key) and how GuideChooser turns
 * that value into an address (rule and parameter). find() indexes both tables once into a hash of
 * pointers into them. Those pointers stay valid because the tables are function-local statics that
 * are never changed after they are built.
 */
#include "guides/GuideCatalogue.h"

#include <QHash>

using namespace Qt::StringLiterals;

// Entries whose rule takes a number share one section and key and differ only in parameter. CCTV1
// to CCTV13NEWS all read key CCTV of section CCTV, with parameters 1 to 13, and the STVOTV entries
// all read key URL. The parameter is therefore the only thing that tells such entries apart.
const QList<GuideEntry> &GuideCatalogue::entries()
{
    // Built on the first call and kept for the life of the program. Callers get a reference to it,
    // and its order is the order of the rows below.
    static const QList<GuideEntry> table = {
        {u"CCTV_MAIN"_s, u"\\TV.DAT"_s, u"CCTV"_s, u"CCTVMAIN"_s, AddressRule::Plain, 0},
        {u"CCTVINDEX"_s, u"\\TV.DAT"_s, u"CCTV"_s, u"CCTVINDEX"_s, AddressRule::Plain, 0},
        {u"一周电影电视"_s, u"\\tv.dat"_s, u"CCTV"_s, u"一周电影电视"_s, AddressRule::Plain, 0},
        {u"一周体育赛事"_s, u"\\tv.dat"_s, u"CCTV"_s, u"一周体育赛事"_s, AddressRule::Plain, 0},
        {u"CCTV1"_s, u"\\tv.dat"_s, u"CCTV"_s, u"CCTV"_s, AddressRule::CctvDatedPath, 1},
        {u"CCTV2"_s, u"\\tv.dat"_s, u"CCTV"_s, u"CCTV"_s, AddressRule::CctvDatedPath, 2},
        {u"CCTV3"_s, u"\\tv.dat"_s, u"CCTV"_s, u"CCTV"_s, AddressRule::CctvDatedPath, 3},
        {u"CCTV4"_s, u"\\tv.dat"_s, u"CCTV"_s, u"CCTV"_s, AddressRule::CctvDatedPath, 4},
        {u"CCTV5"_s, u"\\tv.dat"_s, u"CCTV"_s, u"CCTV"_s, AddressRule::CctvDatedPath, 5},
        {u"CCTV6"_s, u"\\tv.dat"_s, u"CCTV"_s, u"CCTV"_s, AddressRule::CctvDatedPath, 6},
        {u"CCTV7"_s, u"\\tv.dat"_s, u"CCTV"_s, u"CCTV"_s, AddressRule::CctvDatedPath, 7},
        {u"CCTV8"_s, u"\\tv.dat"_s, u"CCTV"_s, u"CCTV"_s, AddressRule::CctvDatedPath, 8},
        {u"CCTV9"_s, u"\\tv.dat"_s, u"CCTV"_s, u"CCTV"_s, AddressRule::CctvDatedPath, 9},
        {u"CCTV10"_s, u"\\tv.dat"_s, u"CCTV"_s, u"CCTV"_s, AddressRule::CctvDatedPath, 10},
        {u"CCTV11"_s, u"\\tv.dat"_s, u"CCTV"_s, u"CCTV"_s, AddressRule::CctvDatedPath, 11},
        {u"CCTV12"_s, u"\\tv.dat"_s, u"CCTV"_s, u"CCTV"_s, AddressRule::CctvDatedPath, 12},
        {u"CCTV13NEWS"_s, u"\\tv.dat"_s, u"CCTV"_s, u"CCTV"_s, AddressRule::CctvDatedPath, 13},
        {u"OTV_MAIN"_s, u"\\tv.dat"_s, u"OTV"_s, u"OTVMAIN"_s, AddressRule::Plain, 0},
        {u"OTV新闻娱乐"_s, u"\\tv.dat"_s, u"STVOTV"_s, u"URL"_s, AddressRule::ChannelDatedQuery, 8},
        {u"otv戏剧"_s, u"\\tv.dat"_s, u"STVOTV"_s, u"URL"_s, AddressRule::ChannelDatedQuery, 9},
        {u"OTV文艺"_s, u"\\tv.dat"_s, u"STVOTV"_s, u"URL"_s, AddressRule::ChannelDatedQuery, 7},
        {u"OTV音乐"_s, u"\\tv.dat"_s, u"STVOTV"_s, u"URL"_s, AddressRule::ChannelDatedQuery, 10},
        {u"STV_MAIN"_s, u"\\tv.dat"_s, u"STV"_s, u"STVMAIN"_s, AddressRule::Plain, 0},
        {u"电视节目变更STV"_s, u"\\tv.dat"_s, u"STV"_s, u"电视节目变更"_s, AddressRule::Plain, 0},
        {u"新闻综合频道"_s, u"\\tv.dat"_s, u"STVOTV"_s, u"URL"_s, AddressRule::ChannelDatedQuery, 1},
        {u"生活时尚频道"_s, u"\\tv.dat"_s, u"STVOTV"_s, u"URL"_s, AddressRule::ChannelDatedQuery, 2},
        {u"电视剧频道"_s, u"\\tv.dat"_s, u"STVOTV"_s, u"URL"_s, AddressRule::ChannelDatedQuery, 5},
        {u"体育频道"_s, u"\\tv.dat"_s, u"STVOTV"_s, u"URL"_s, AddressRule::ChannelDatedQuery, 4},
        {u"财经频道"_s, u"\\tv.dat"_s, u"STVOTV"_s, u"URL"_s, AddressRule::ChannelDatedQuery, 6},
        {u"纪实频道"_s, u"\\tv.dat"_s, u"STVOTV"_s, u"URL"_s, AddressRule::ChannelDatedQuery, 3},
        {u"SHETV_URL"_s, u"\\tv.dat"_s, u"SETV"_s, u"SETVINDEX"_s, AddressRule::Plain, 0},
        {u"电视指南SETV"_s, u"\\tv.dat"_s, u"SETV"_s, u"SETV"_s, AddressRule::Plain, 0},
        {u"SBN_MAIN"_s, u"\\tv.dat"_s, u"STV"_s, u"SBNMAIN"_s, AddressRule::Plain, 0},
        {u"SBN电视指南"_s, u"\\tv.dat"_s, u"STV"_s, u"SBN"_s, AddressRule::SbnDatedQuery, 0},
        {u"电视指南AH"_s, u"\\tv.dat"_s, u"AHTV"_s, u"AH"_s, AddressRule::WeekdayPage, 0},
        {u"安徽电视台网页"_s, u"\\tv.dat"_s, u"AHTV"_s, u"AHINDEX"_s, AddressRule::Plain, 0},
        {u"电视指南CQTV"_s, u"\\tv.dat"_s, u"CQTV"_s, u"CQ"_s, AddressRule::WeekdayPage, 0},
        {u"电视指南BTV1"_s, u"\\tv.dat"_s, u"BTV1"_s, u"BTV1"_s, AddressRule::WeekdayPage, 0},
        {u"HNTV_FORECAST"_s, u"\\tv.dat"_s, u"HNTV"_s, u"HNTV"_s, AddressRule::WeekdayPage, 0},
        {u"电视指南JX"_s, u"\\tv.dat"_s, u"JXTV"_s, u"JXTV"_s, AddressRule::WeekdayPage, 0},
        {u"电视指南SD"_s, u"\\tv.dat"_s, u"SDTV"_s, u"SDTV"_s, AddressRule::WeekdayPage, 0},
        {u"电视指南YN"_s, u"\\tv.dat"_s, u"YNTV"_s, u"YNTV"_s, AddressRule::WeekdayPage, 0},
        {u"电视指南NMG"_s, u"\\tv.dat"_s, u"NMTV"_s, u"NMTV"_s, AddressRule::Plain, 0},
        {u"电视指南SX"_s, u"\\tv.dat"_s, u"SXTV"_s, u"SXTV"_s, AddressRule::WeekdayPage, 0},
        {u"电视指南NX"_s, u"\\tv.dat"_s, u"NXTV"_s, u"NXTV"_s, AddressRule::Plain, 0},
        {u"CCTV_DOWNLOAD"_s, u"\\TV.DAT"_s, u"CCTV"_s, u"CCTVDOWNLOAD"_s, AddressRule::Plain, 0},
        {u"STVSBN_DOWNLOAD"_s, u"\\TV.DAT"_s, u"STV"_s, u"STVDOWNLOAD"_s, AddressRule::Plain, 0},
        {u"SHOTV_DOWNLOAD"_s, u"\\TV.DAT"_s, u"OTV"_s, u"OTVDOWNLOAD"_s, AddressRule::Plain, 0},
        {u"上海人民广播电台"_s, u"\\tv.dat"_s, u"上海人民广播电台"_s, u"上海人民广播电台"_s, AddressRule::Plain, 0},
        {u"上海东方广播电台"_s, u"\\tv.dat"_s, u"上海东方广播电台"_s, u"上海东方广播电台"_s, AddressRule::Plain, 0},
        {u"中央人民广播电台"_s, u"\\tv.dat"_s, u"中央人民广播电台"_s, u"中央人民广播电台"_s, AddressRule::Plain, 0},
    };
    return table;
}

// These entries are not part of entries(), so code that walks entries() does not see them, but
// find() still reaches them. Each reads its own key in its station's section: BTVURL reads key
// BTVMAIN of section BTV1, beside 电视指南BTV1, which reads key BTV1.
const QList<GuideEntry> &GuideCatalogue::homePageEntries()
{
    static const QList<GuideEntry> table = {
        {u"CQTVURL"_s, u"\\tv.dat"_s, u"CQTV"_s, u"CQTVMAIN"_s, AddressRule::Plain, 0},
        {u"BTVURL"_s, u"\\tv.dat"_s, u"BTV1"_s, u"BTVMAIN"_s, AddressRule::Plain, 0},
        {u"HNTV_MAIN"_s, u"\\tv.dat"_s, u"HNTV"_s, u"HNTVMAIN"_s, AddressRule::Plain, 0},
    };
    return table;
}

// Returns null for a name that is in neither table. The lookup is exact and case-sensitive, so
// otv戏剧 must be asked for in lower case.
const GuideEntry *GuideCatalogue::find(const QString &controlName)
{
    // The lambda runs once, on the first call, and C++ makes that initialisation thread-safe. The
    // home pages are inserted second and QHash::insert replaces, so a name present in both tables
    // would resolve to its home-page entry.
    static const QHash<QString, const GuideEntry *> index = [] {
        QHash<QString, const GuideEntry *> h;
        // The loop works by reference so that each stored pointer points into the static table,
        // not at a loop copy.
        for (const GuideEntry &e : entries())
            h.insert(e.controlName, &e);
        for (const GuideEntry &e : homePageEntries())
            h.insert(e.controlName, &e);
        return h;
    }();
    return index.value(controlName, nullptr);
}
