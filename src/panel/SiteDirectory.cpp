/*
 * Holds the site directory's fixed table of control names and addresses, and looks up an address
 * by control name.
 */
#include "panel/SiteDirectory.h"

using namespace Qt::StringLiterals;

const QList<SiteDirectory::Site> &SiteDirectory::sites()
{
    // Built on the first call and shared after that. Some addresses carry a scheme and others are
    // bare host names, and two different names share one address.
    static const QList<Site> table = {
        {u"GOOGLE"_s, u"www.google.com"_s},
        {u"雅虎中国"_s, u"cn.yahoo.com"_s},
        {u"搜刮2"_s, u"www.sogua.com"_s},
        {u"搜狐"_s, u"www.sohu.com"_s},
        {u"北大天网中英文FTP搜索引擎"_s, u"http://bingle.pku.edu.cn/"_s},
        {u"北大天网中英文搜索引擎"_s, u"http://e.pku.edu.cn/"_s},
        {u"电脑之家"_s, u"download.pchome.net"_s},
        {u"ZDNET"_s, u"http://download.zdnet.com.cn"_s},
        {u"驱动之家"_s, u"www.mydrivers.com"_s},
        {u"TomsHardwareGuide"_s, u"http://www.tomshardware.com.cn/"_s},
        {u"太平洋电脑网"_s, u"www.pconline.com.cn"_s},
        {u"电脑之家2"_s, u"www.pchome.net"_s},
        {u"上海热线"_s, u"www.online.sh.cn"_s},
        {u"新浪"_s, u"www.sina.com.cn"_s},
        {u"搜刮"_s, u"www.sogua.com"_s},
        {u"ChinaMP3"_s, u"www.chinamp3.com"_s},
        {u"九天音乐"_s, u"www.9sky.com"_s},
        {u"嘘嘘乐"_s, u"www.xuxule.com"_s},
        {u"上海热线2"_s, u"vod.online.sh.cn"_s},
        {u"MTV一百"_s, u"http://www.100mtv.com/"_s},
        {u"扬州宽带MTV点播"_s, u"http://www.yzbn.net/mtv/SongListByCate.asp?cate_id=6"_s},
        {u"图行天下"_s, u"www.go2map.com"_s},
        {u"天气预报"_s, u"www.cma.gov.cn"_s},
        {u"网易新闻"_s, u"news.163.com"_s},
        {u"东方网"_s, u"www.eastday.com"_s},
        {u"易趣"_s, u"www.eachnet.com"_s},
        {u"中国花城"_s, u"http://bj.chinaflower.com/"_s},
        {u"卓越"_s, u"www.joyo.com"_s},
    };
    return table;
}

QString SiteDirectory::address(const QString &controlName)
{
    // A linear search in table order: the first entry with the exact, case-sensitive name wins,
    // and a name that is not found gives an empty string.
    for (const Site &site : sites()) {
        if (site.controlName == controlName)
            return site.address;
    }
    return {};
}
