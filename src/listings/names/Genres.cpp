#include "listings/names/Genres.h"

#include "listings/names/NameFolding.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

enum Index { News, Sports, Movie, Series, Kids, Variety, Documentary, Finance, Music, Opera, Education, Lifestyle, Other };

struct Rule
{
    Index genre;
    const char16_t *words; // separated by |
};

// The first row with a word in the category decides, so the rows that a category might share
// with a broader one come first: 体育新闻 is sports, a soap opera a series, a documentary series
// a documentary, a children's film for children. A Latin word is looked for where a word begins
// ("sport" is not in "transport"), a Chinese one anywhere. Categories are folded first
// (ＮＥＷＳ, 動畫 are found), so the words are written lower case and simplified.
constexpr Rule rules[]{
    {Kids, u"少儿|儿童|动画|卡通|动漫|亲子|kids|children|child|cartoon|animation|animated|anime"},
    {Documentary, u"纪录|记录片|纪实|历史|自然|探索|documentary|docu|history|nature|wildlife"},
    {Sports, u"体育|足球|篮球|排球|网球|乒乓|羽毛球|高尔夫|台球|斯诺克|赛车|拳击|搏击|奥运|赛事|"
             u"sport|football|soccer|basketball|tennis|golf|olympic|nba|racing|boxing|baseball|hockey|cricket|rugby"},
    {Finance, u"财经|经济|金融|股市|证券|理财|finance|financial|business|econom|money|stock"},
    {Music, u"音乐|演唱会|歌曲|music|concert|ballet"},
    {Movie, u"电影|影片|故事片|movie|film|cinema"},
    {Series, u"情景喜剧|soap|sitcom"},
    {Opera, u"戏曲|京剧|越剧|黄梅戏|豫剧|粤剧|昆曲|评剧|川剧|秦腔|opera"},
    {Series, u"电视剧|剧集|连续剧|剧场|偶像剧|韩剧|美剧|日剧|港剧|台剧|series|drama|serial|telenovela"},
    {News, u"新闻|资讯|时事|天气|news|current affairs|weather"},
    {Variety, u"综艺|娱乐|真人秀|晚会|选秀|脱口秀|访谈|entertainment|show|reality|variety|talk|game|quiz"},
    {Movie, u"科幻|恐怖|science fiction|sci-fi|fantasy|horror|thriller"},
    {Education, u"教育|科教|科学|科技|讲座|课堂|教学|education|science|learning|school|lecture"},
    {Lifestyle, u"生活|旅游|旅行|美食|烹饪|时尚|健康|养生|家居|购物|休闲|lifestyle|travel|food|cooking|fashion|"
                 u"health|leisure|hobby|hobbies|home|shopping"},
};

const QList<Genre> &table()
{
    // In the order of Index.
    static const QList<Genre> all{
        {u"news"_s, u"新闻"_s, u"#bcd4f6"_s, u"新"_s},
        {u"sports"_s, u"体育"_s, u"#bfe6b8"_s, u"体"_s},
        {u"movie"_s, u"电影"_s, u"#f5b8b8"_s, u"影"_s},
        {u"series"_s, u"电视剧"_s, u"#f8d2a8"_s, u"剧"_s},
        {u"kids"_s, u"少儿"_s, u"#fbeaa0"_s, u"少"_s},
        {u"variety"_s, u"综艺"_s, u"#f1bde0"_s, u"艺"_s},
        {u"documentary"_s, u"纪录"_s, u"#d8c8a8"_s, u"纪"_s},
        {u"finance"_s, u"财经"_s, u"#a8e0dc"_s, u"财"_s},
        {u"music"_s, u"音乐"_s, u"#d2c4f0"_s, u"乐"_s},
        {u"opera"_s, u"戏曲"_s, u"#e0b4a0"_s, u"戏"_s},
        {u"education"_s, u"教育"_s, u"#d6e6a8"_s, u"教"_s},
        {u"lifestyle"_s, u"生活"_s, u"#c4ecf4"_s, u"生"_s},
        {u"other"_s, u"其他"_s, u"#e4e4e4"_s, u"他"_s},
    };
    return all;
}

bool isLatinLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool contains(const QString &category, QStringView word)
{
    if (word.front().unicode() >= 0x80)
        return category.contains(word);
    for (qsizetype at = category.indexOf(word); at >= 0; at = category.indexOf(word, at + 1))
        if (at == 0 || !isLatinLetter(category.at(at - 1)))
            return true;
    return false;
}

} // namespace

const QList<Genre> &genres()
{
    return table();
}

const Genre &genreOf(QStringView category)
{
    // A guide has few categories and a grid page thousands of programmes: each is decided once.
    thread_local QHash<QString, Index> decided;
    const QString key = category.toString();
    if (const auto found = decided.constFind(key); found != decided.cend())
        return table().at(*found);
    if (decided.size() > 10000)
        decided.clear();
    const QString folded = foldedText(category);
    Index genre = Other;
    for (const Rule &rule : rules) {
        for (QStringView word : QStringView(rule.words).split(u'|'))
            if (contains(folded, word)) {
                genre = rule.genre;
                break;
            }
        if (genre != Other)
            break;
    }
    decided.insert(key, genre);
    return table().at(genre);
}

const Genre &genreOf(const QStringList &categories)
{
    for (const QString &category : categories)
        if (const Genre &genre = genreOf(category); genre.id != u"other")
            return genre;
    return table().at(Other);
}

const Genre *genreById(QStringView id)
{
    for (const Genre &genre : table())
        if (genre.id == id)
            return &genre;
    return nullptr;
}
