/*
 * Maps a traditional character to its simplified form by binary search in one table of UTF-16
 * pairs. Even positions hold the traditional character and odd positions its simplified form, in
 * ascending order of the traditional one. A compile-time check keeps that order and the pairing
 * whole.
 */
#include "listings/names/ChineseVariants.h"

#include <string_view>

namespace {

// Pairs of traditional and simplified characters, sorted by the traditional one.
constexpr std::u16string_view pairs =
    u"亞亚來来係系個个們们倫伦傳传僑侨價价億亿優优兒儿內内兩两則则創创劇剧劍剑動动勞劳匯汇區区協协參参"
    u"吳吴呂吕員员嚴严國国圍围園园團团報报場场塢坞壇坛夢梦奧奥娛娱婁娄嬰婴學学實实寧宁審审寵宠寶宝將将"
    u"專专對对導导層层屬属岡冈島岛峽峡嶺岭師师幣币幾几廈厦廚厨廣广張张強强彈弹後后從从愛爱慶庆憶忆應应"
    u"懷怀戰战戲戏戶户揚扬換换撫抚擊击據据攝摄數数時时晉晋曆历書书會会東东棗枣業业極极槍枪樂乐橋桥機机"
    u"檔档檢检檯台權权欽钦歐欧歡欢歲岁歷历氣气涼凉測测準准溫温滄沧滬沪漁渔漢汉潛潜澤泽濕湿濟济濤涛濰潍"
    u"濱滨瀋沈瀘泸灣湾為为烏乌無无煙烟熱热燈灯營营爭争爾尔牆墙狀状獅狮獎奖獨独獵猎現现瑪玛環环瓊琼產产"
    u"畢毕畫画異异當当發发盜盗盡尽監监盤盘眾众確确碼码禪禅禮礼稅税穀谷穩稳窮穷競竞筆笔節节範范簡简籃篮"
    u"粵粤糧粮紀纪約约紅红納纳紐纽純纯紙纸級级細细紹绍終终組组結结絕绝絡络給给統统絲丝經经綜综綠绿綫线"
    u"維维綱纲網网綿绵緊紧線线編编緯纬練练縣县縱纵總总績绩織织繪绘繫系繼继續续纜缆罰罚羅罗義义習习聖圣"
    u"聞闻聯联聰聪聲声職职聽听肅肃脈脉腦脑腳脚臉脸臨临臺台與与興兴舉举舊旧艙舱艦舰艷艳荊荆莊庄華华萊莱"
    u"萬万蓮莲蕪芜薩萨藍蓝藝艺藥药蘆芦蘇苏蘋苹蘭兰蘿萝虛虚號号蟲虫衆众術术衛卫衝冲衞卫裏里補补裝装裡里"
    u"製制複复見见規规視视親亲覺觉覽览觀观訂订計计訊讯討讨訓训記记訪访設设許许訴诉診诊評评詞词詢询試试"
    u"詩诗話话詳详誌志認认語语誠诚誤误說说誰谁課课調调談谈請请論论諸诸謎谜講讲謝谢證证識识譜谱譯译議议"
    u"護护讀读變变讓让讚赞豐丰豔艳貓猫貝贝負负財财貢贡貧贫貨货販贩貳贰貴贵貸贷費费貿贸賀贺資资賓宾賞赏"
    u"賢贤賣卖質质賴赖購购賽赛贏赢贛赣趙赵跡迹踐践蹤踪躍跃車车軌轨軍军軟软載载輔辅輕轻輝辉輪轮輯辑轉转"
    u"辦办農农這这連连週周進进遊游運运過过達达違违遙遥遠远適适遲迟遷迁選选遺遗遼辽邁迈還还邊边郵邮鄉乡"
    u"鄭郑鄲郸醫医釋释針针釣钓鈴铃銀银銅铜銳锐銷销鋒锋鋼钢錄录錢钱錦锦錫锡錯错鍵键鍾钟鎖锁鎮镇鏈链鏡镜"
    u"鐘钟鐵铁鑽钻長长門门閃闪閉闭開开閒闲間间閣阁閩闽閱阅闖闯關关陝陕陣阵陰阴陳陈陸陆陽阳隊队際际隨随"
    u"險险隱隐隴陇隻只雙双雜杂雞鸡離离難难雲云電电靂雳靈灵靜静韓韩韻韵響响頁页頂顶項项順顺須须預预頒颁"
    u"頓顿領领頭头頻频顆颗題题額额顏颜願愿類类顧顾顯显風风颱台飄飘飛飞飯饭飲饮飼饲飽饱餅饼養养餘余館馆"
    u"饒饶馬马駐驻駕驾駛驶騎骑驗验驚惊髒脏體体髮发鬆松鬍胡鬥斗鬧闹鬱郁魚鱼魯鲁鮑鲍鮮鲜鯉鲤鯨鲸鳥鸟鳳凤"
    u"鳴鸣鴨鸭鴻鸿鵝鹅鵬鹏鶴鹤鷗鸥鷹鹰鹵卤鹹咸鹽盐麗丽麥麦麵面黃黄點点黨党齊齐齒齿齡龄龍龙龜龟";

constexpr size_t count = pairs.size() / 2;

constexpr bool sortedWithoutChains()
{
    // The traditional characters must be strictly ascending, so none appears twice and the search
    // finds a single pair.
    for (size_t i = 0; i + 1 < count; ++i)
        if (pairs[2 * i] >= pairs[2 * i + 2])
            return false;
    // A simplified form that was itself folded would make folding depend on how often it ran.
    for (size_t i = 0; i < count; ++i)
        for (size_t j = 0; j < count; ++j)
            if (pairs[2 * i + 1] == pairs[2 * j])
                return false;
    // count rounds down, so the loops above would pass over a lone last unit; this check catches
    // it.
    return pairs.size() % 2 == 0;
}
static_assert(sortedWithoutChains(), "the table must be sorted pairs, no simplified form folded again");

} // namespace

char16_t simplifiedChinese(char16_t c)
{
    // Characters outside the table's range are returned unchanged, without a search.
    if (c < pairs[0] || c > pairs[2 * (count - 1)])
        return c;
    // This is a lower-bound search: low ends at the first pair whose traditional character is not
    // below c, or at count.
    size_t low = 0, high = count;
    while (low < high) {
        const size_t middle = (low + high) / 2;
        if (pairs[2 * middle] < c)
            low = middle + 1;
        else
            high = middle;
    }
    // Only an exact hit is folded; a character that falls between two table entries is returned as
    // it is.
    return low < count && pairs[2 * low] == c ? pairs[2 * low + 1] : c;
}
