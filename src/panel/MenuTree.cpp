/*
 * Holds, built once, the fixed list from which the panel's four pop-up menus are made: guide
 * stations with their channels, a submenu of custom slots, download entries, radio stations and a
 * directory of sites. Nesting is carried only by depth and position, so moving, inserting or
 * removing an item can shift the items after it into another submenu. Captions repeat freely,
 * while control names are kept apart, as the suffixed second entries for a repeated site show.
 */
#include "panel/MenuTree.h"

#include "guides/CustomSlots.h"

using namespace Qt::StringLiterals;

namespace {
// The ten custom slots: control name CUSTOMn, slot n, the caption n until the user defines it.
QList<MenuItem> customSlotItems()
{
    // Generated rather than listed, so the number of slot entries follows CustomSlots::Count.
    QList<MenuItem> items;
    // Depth 2 places the slots under the depth-1 custom submenu they follow. Slot 3, for one,
    // becomes name CUSTOM3, caption 3, action CustomSlot, no address and slot number 3.
    for (int n = 1; n <= CustomSlots::Count; ++n)
        items.append({2, u"CUSTOM"_s + QString::number(n), QString::number(n), MenuItem::Entry, MenuItem::CustomSlot, {}, n});
    return items;
}
} // namespace

// A function-local static: it is built on the first call, C++ guarantees a single initialisation
// even if threads race, and the returned reference stays valid until the program ends.
const QList<MenuItem> &MenuTree::items()
{
    // Built in three pieces so the generated slots fall between the hand-written guide tree and
    // the rest. Each literal row gives depth, control name, caption, kind and action, and site
    // rows add the address; slot is left at 0 for all of them.
    static const QList<MenuItem> tree = [] {
        // depth, control name, caption, kind, action; a site's address
        QList<MenuItem> items = {
            {0, TopMenu::Guides, TopMenu::Guides, MenuItem::Submenu, MenuItem::None},
            {1, u"CCTV"_s, u"中央电视台"_s, MenuItem::Submenu, MenuItem::None},
            {2, u"CCTV_MAIN"_s, u"中央电视台主页"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"CCTVINDEX"_s, u"中央电视台电视指南首页"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"一周电影电视"_s, u"一周电影电视"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"一周体育赛事"_s, u"一周体育赛事"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"bar1"_s, u"-"_s, MenuItem::Separator, MenuItem::None},
            {2, u"CCTV1"_s, u"中央电视台一套　　　　新闻综合"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"CCTV2"_s, u"中央电视台二套　　　　经济娱乐"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"CCTV3"_s, u"中央电视台三套　　　　文　　艺"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"CCTV4"_s, u"中央电视台四套　　　　国　　际"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"CCTV5"_s, u"中央电视台五套　　　　体　　育"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"CCTV6"_s, u"中央电视台六套　　　　电　　影"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"CCTV7"_s, u"中央电视台七套　　　　农　　业"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"CCTV8"_s, u"中央电视台八套　　　　青　　少"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"CCTV9"_s, u"中央电视台九套　　　　国　　际"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"CCTV10"_s, u"中央电视台十套　　　　科　　技"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"CCTV11"_s, u"中央电视台十一套　　　戏　　剧"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"CCTV12"_s, u"中央电视台十二套　　　西　　部"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"CCTV13NEWS"_s, u"中央电视台新闻频道　　新　　闻"_s, MenuItem::Entry, MenuItem::Guide},
            {1, u"SHOTV"_s, u"上海东方台"_s, MenuItem::Submenu, MenuItem::None},
            {2, u"OTV_MAIN"_s, u"上海东方电视台主页"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"OTV新闻娱乐"_s, u"新闻娱乐"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"otv戏剧"_s, u"戏剧"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"OTV文艺"_s, u"文艺"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"OTV音乐"_s, u"音乐"_s, MenuItem::Entry, MenuItem::Guide},
            {1, u"STV"_s, u"上海电视台"_s, MenuItem::Submenu, MenuItem::None},
            {2, u"STV_MAIN"_s, u"上海电视台主页"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"电视节目变更STV"_s, u"电视节目变更"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"BAR2"_s, u"-"_s, MenuItem::Separator, MenuItem::None},
            {2, u"新闻综合频道"_s, u"新闻综合频道"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"生活时尚频道"_s, u"生活时尚频道"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"电视剧频道"_s, u"电视剧频道"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"体育频道"_s, u"体育频道"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"财经频道"_s, u"财经频道"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"纪实频道"_s, u"纪实频道"_s, MenuItem::Entry, MenuItem::Guide},
            {1, u"SHETV"_s, u"上海教育台"_s, MenuItem::Submenu, MenuItem::None},
            {2, u"SHETV_URL"_s, u"上海教育台主页"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"电视指南SETV"_s, u"电视指南"_s, MenuItem::Entry, MenuItem::Guide},
            {1, u"SBN"_s, u"上海东方卫视"_s, MenuItem::Submenu, MenuItem::None},
            {2, u"SBN_MAIN"_s, u"上海东方卫视主页"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"SBN电视指南"_s, u"电视指南"_s, MenuItem::Entry, MenuItem::Guide},
            {1, u"BN"_s, u"其他地方台"_s, MenuItem::Submenu, MenuItem::None},
            {2, u"安徽卫视"_s, u"安徽卫视"_s, MenuItem::Submenu, MenuItem::None},
            {3, u"电视指南AH"_s, u"电视指南"_s, MenuItem::Entry, MenuItem::Guide},
            {3, u"安徽电视台网页"_s, u"安徽电视台网页"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"CQTV"_s, u"重庆电视台"_s, MenuItem::Submenu, MenuItem::None},
            {3, u"电视指南CQTV"_s, u"电视指南"_s, MenuItem::Entry, MenuItem::Guide},
            {3, u"CQTVURL"_s, u"重庆电视台主页"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"北京电视台"_s, u"北京电视台-1"_s, MenuItem::Submenu, MenuItem::None},
            {3, u"电视指南BTV1"_s, u"电视指南"_s, MenuItem::Entry, MenuItem::Guide},
            {3, u"BTVURL"_s, u"北京电视台主页"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"湖南卫视"_s, u"湖南卫视"_s, MenuItem::Submenu, MenuItem::None},
            {3, u"HNTV_FORECAST"_s, u"电视指南"_s, MenuItem::Entry, MenuItem::Guide},
            {3, u"HNTV_MAIN"_s, u"湖南卫视主页"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"江西卫视"_s, u"江西卫视"_s, MenuItem::Submenu, MenuItem::None},
            {3, u"电视指南JX"_s, u"电视指南"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"山东卫视"_s, u"山东卫视"_s, MenuItem::Submenu, MenuItem::None},
            {3, u"电视指南SD"_s, u"电视指南"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"云南卫视"_s, u"云南卫视"_s, MenuItem::Submenu, MenuItem::None},
            {3, u"电视指南YN"_s, u"电视指南"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"内蒙古电视台"_s, u"内蒙古电视台"_s, MenuItem::Submenu, MenuItem::None},
            {3, u"电视指南NMG"_s, u"电视指南"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"山西电视台"_s, u"山西电视台"_s, MenuItem::Submenu, MenuItem::None},
            {3, u"电视指南SX"_s, u"电视指南"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"宁夏电视台"_s, u"宁夏电视台"_s, MenuItem::Submenu, MenuItem::None},
            {3, u"电视指南NX"_s, u"电视指南"_s, MenuItem::Entry, MenuItem::Guide},
            {2, u"广西电视台"_s, u"广西电视台"_s, MenuItem::Submenu, MenuItem::None},
            {3, u"电视指南GX"_s, u"电视指南"_s, MenuItem::Entry, MenuItem::None},
            {1, u"Usercustom_Forecast"_s, u"用户自定义"_s, MenuItem::Submenu, MenuItem::None},
        };
        // Appended right after the depth-1 custom submenu, which therefore becomes their parent; a
        // depth-0 or depth-1 submenu inserted between the two would take them instead.
        items += customSlotItems();
        // The next depth-0 item closes the guide menu and starts the downloads; radio and sites
        // follow the same way. Each top-level name comes from TopMenu, so the panel's buttons find
        // their menus. Under sites, 软件下载 at depth 2 sits inside 电脑相关 at depth 1, and its three
        // depth-3 entries sit inside it. Site entries carry either a bare host or a full http
        // address.
        items += {
            {0, TopMenu::Downloads, TopMenu::Downloads, MenuItem::Submenu, MenuItem::None},
            {1, u"CCTV_DOWNLOAD"_s, u"中央电视台"_s, MenuItem::Entry, MenuItem::Guide},
            {1, u"STVSBN_DOWNLOAD"_s, u"上海电视台、上海卫视"_s, MenuItem::Entry, MenuItem::Guide},
            {1, u"SHOTV_DOWNLOAD"_s, u"上海东方电视台"_s, MenuItem::Entry, MenuItem::Guide},
            {0, TopMenu::Radio, TopMenu::Radio, MenuItem::Submenu, MenuItem::None},
            {1, u"上海人民广播电台"_s, u"上海人民广播电台"_s, MenuItem::Entry, MenuItem::Guide},
            {1, u"上海东方广播电台"_s, u"上海东方广播电台"_s, MenuItem::Entry, MenuItem::Guide},
            {1, u"中央人民广播电台"_s, u"中央人民广播电台"_s, MenuItem::Entry, MenuItem::Guide},
            {0, TopMenu::Sites, TopMenu::Sites, MenuItem::Submenu, MenuItem::None},
            {1, u"搜索引擎"_s, u"搜索引擎"_s, MenuItem::Submenu, MenuItem::None},
            {2, u"GOOGLE"_s, u"GOOGLE"_s, MenuItem::Entry, MenuItem::Site, u"www.google.com"_s},
            {2, u"雅虎中国"_s, u"雅虎中国"_s, MenuItem::Entry, MenuItem::Site, u"cn.yahoo.com"_s},
            {2, u"搜刮2"_s, u"搜刮（音乐搜索）"_s, MenuItem::Entry, MenuItem::Site, u"www.sogua.com"_s},
            {2, u"搜狐"_s, u"搜狐"_s, MenuItem::Entry, MenuItem::Site, u"www.sohu.com"_s},
            {2, u"北大天网中英文FTP搜索引擎"_s, u"北大天网 中英文FTP,WWW搜索引擎"_s, MenuItem::Entry, MenuItem::Site, u"http://bingle.pku.edu.cn/"_s},
            {2, u"北大天网中英文搜索引擎"_s, u"北大天网 中英文搜索引擎"_s, MenuItem::Entry, MenuItem::Site, u"http://e.pku.edu.cn/"_s},
            {1, u"电脑相关"_s, u"电脑相关"_s, MenuItem::Submenu, MenuItem::None},
            {2, u"软件下载"_s, u"软件下载"_s, MenuItem::Submenu, MenuItem::None},
            {3, u"电脑之家"_s, u"电脑之家"_s, MenuItem::Entry, MenuItem::Site, u"download.pchome.net"_s},
            {3, u"ZDNET"_s, u"ZDNET"_s, MenuItem::Entry, MenuItem::Site, u"http://download.zdnet.com.cn"_s},
            {3, u"驱动之家"_s, u"驱动之家"_s, MenuItem::Entry, MenuItem::Site, u"www.mydrivers.com"_s},
            {2, u"硬件相关"_s, u"硬件相关"_s, MenuItem::Submenu, MenuItem::None},
            {3, u"TomsHardwareGuide"_s, u"Tom's Hardware Guide"_s, MenuItem::Entry, MenuItem::Site, u"http://www.tomshardware.com.cn/"_s},
            {2, u"综合类"_s, u"综合类"_s, MenuItem::Submenu, MenuItem::None},
            {3, u"太平洋电脑网"_s, u"太平洋电脑网"_s, MenuItem::Entry, MenuItem::Site, u"www.pconline.com.cn"_s},
            {3, u"电脑之家2"_s, u"电脑之家"_s, MenuItem::Entry, MenuItem::Site, u"www.pchome.net"_s},
            {1, u"综合信息"_s, u"综合信息"_s, MenuItem::Submenu, MenuItem::None},
            {2, u"上海热线"_s, u"上海热线"_s, MenuItem::Entry, MenuItem::Site, u"www.online.sh.cn"_s},
            {2, u"新浪"_s, u"新浪"_s, MenuItem::Entry, MenuItem::Site, u"www.sina.com.cn"_s},
            {1, u"音乐下载"_s, u"音乐下载"_s, MenuItem::Submenu, MenuItem::None},
            {2, u"搜刮"_s, u"搜刮（音乐搜索）"_s, MenuItem::Entry, MenuItem::Site, u"www.sogua.com"_s},
            {2, u"ChinaMP3"_s, u"ChinaMP3"_s, MenuItem::Entry, MenuItem::Site, u"www.chinamp3.com"_s},
            {2, u"九天音乐"_s, u"九天音乐"_s, MenuItem::Entry, MenuItem::Site, u"www.9sky.com"_s},
            {2, u"嘘嘘乐"_s, u"嘘嘘乐"_s, MenuItem::Entry, MenuItem::Site, u"www.xuxule.com"_s},
            {1, u"在线点播"_s, u"在线点播"_s, MenuItem::Submenu, MenuItem::None},
            {2, u"上海热线2"_s, u"上海热线2"_s, MenuItem::Entry, MenuItem::Site, u"vod.online.sh.cn"_s},
            {2, u"MTV一百"_s, u"100MTV"_s, MenuItem::Entry, MenuItem::Site, u"http://www.100mtv.com/"_s},
            {2, u"扬州宽带MTV点播"_s, u"扬州宽带MTV点播"_s, MenuItem::Entry, MenuItem::Site, u"http://www.yzbn.net/mtv/SongListByCate.asp?cate_id=6"_s},
            {1, u"交通"_s, u"交通"_s, MenuItem::Submenu, MenuItem::None},
            {2, u"图行天下"_s, u"图行天下"_s, MenuItem::Entry, MenuItem::Site, u"www.go2map.com"_s},
            {1, u"天气"_s, u"天气"_s, MenuItem::Submenu, MenuItem::None},
            {2, u"天气预报"_s, u"天气预报"_s, MenuItem::Entry, MenuItem::Site, u"www.cma.gov.cn"_s},
            {1, u"新闻"_s, u"新闻"_s, MenuItem::Submenu, MenuItem::None},
            {2, u"网易新闻"_s, u"网易新闻"_s, MenuItem::Entry, MenuItem::Site, u"news.163.com"_s},
            {2, u"东方网"_s, u"东方网"_s, MenuItem::Entry, MenuItem::Site, u"www.eastday.com"_s},
            {1, u"购物"_s, u"购物"_s, MenuItem::Submenu, MenuItem::None},
            {2, u"易趣"_s, u"易趣"_s, MenuItem::Entry, MenuItem::Site, u"www.eachnet.com"_s},
            {2, u"中国花城"_s, u"中国花城"_s, MenuItem::Entry, MenuItem::Site, u"http://bj.chinaflower.com/"_s},
            {2, u"卓越"_s, u"卓越"_s, MenuItem::Entry, MenuItem::Site, u"www.joyo.com"_s},
        };
        // Moved into the static, after which the list is reachable only as const.
        return items;
    }();
    return tree;
}
