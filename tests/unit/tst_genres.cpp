/*
 * Checks that free-text guide categories map to the guide's genres, and that the genre table keeps
 * its invariants. genreOf takes one category, in simplified or traditional Chinese, in English of
 * any case, or in full-width letters; given a list, it takes the first entry that names a genre.
 * The table must hold 13 genres ending with "other", with distinct ids, names, colours and
 * one-character cues, and genreById must return pointers into the same list. Readability is
 * checked with the WCAG 2 relative luminance and contrast formulas in the helpers, against the
 * grid's #111 text, both plain and under the on-air shading.
 */
#include "listings/names/Genres.h"

#include <QColor>
#include <QSet>
#include <QtTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// Each channel is linearised from sRGB, then weighted 0.2126, 0.7152 and 0.0722 for red, green and
// blue.
double luminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    // The ratio runs from 1 to 21. For white against black it is (1 + 0.05) / (0 + 0.05) = 21, and
    // the genre colours must reach 4.5.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
} // namespace

// Free-text categories of guide files, in either language, to the guide's genres.
class TestGenres : public QObject
{
    Q_OBJECT
private slots:
    void categories_data();
    void categories();
    void firstCategoryThatNamesAGenre();
    void everyGenreStandsApart();
};

void TestGenres::categories_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("genre");
    // Mixed categories decide between genres: "体育新闻" goes to sports, not news, and "动画电影" goes to
    // kids, not film.
    const QList<std::pair<QString, QString>> rows{
        {u"新闻"_s, u"新闻"_s}, {u"资讯"_s, u"新闻"_s}, {u"News"_s, u"新闻"_s}, {u"ＮＥＷＳ"_s, u"新闻"_s},
        {u"News / Current affairs"_s, u"新闻"_s}, {u"新聞"_s, u"新闻"_s},
        {u"体育"_s, u"体育"_s}, {u"足球"_s, u"体育"_s}, {u"篮球"_s, u"体育"_s}, {u"Sports"_s, u"体育"_s},
        {u"SPORT"_s, u"体育"_s}, {u"football"_s, u"体育"_s}, {u"體育"_s, u"体育"_s}, {u"体育新闻"_s, u"体育"_s},
        {u"Sports news"_s, u"体育"_s},
        {u"电影"_s, u"电影"_s}, {u"Movie"_s, u"电影"_s}, {u"Film"_s, u"电影"_s}, {u"Movie / Drama"_s, u"电影"_s},
        {u"電影"_s, u"电影"_s}, {u"Science fiction / Fantasy / Horror"_s, u"电影"_s},
        {u"电视剧"_s, u"电视剧"_s}, {u"剧集"_s, u"电视剧"_s}, {u"Series"_s, u"电视剧"_s}, {u"drama"_s, u"电视剧"_s},
        {u"Soap opera"_s, u"电视剧"_s}, {u"電視劇"_s, u"电视剧"_s},
        {u"少儿"_s, u"少儿"_s}, {u"动画"_s, u"少儿"_s}, {u"卡通"_s, u"少儿"_s}, {u"Kids"_s, u"少儿"_s},
        {u"Children's / Youth programmes"_s, u"少儿"_s}, {u"Animation"_s, u"少儿"_s}, {u"動畫"_s, u"少儿"_s},
        {u"动画电影"_s, u"少儿"_s},
        {u"综艺"_s, u"综艺"_s}, {u"娱乐"_s, u"综艺"_s}, {u"Entertainment"_s, u"综艺"_s}, {u"Game show"_s, u"综艺"_s},
        {u"Reality"_s, u"综艺"_s}, {u"綜藝"_s, u"综艺"_s},
        {u"纪录"_s, u"纪录"_s}, {u"纪实"_s, u"纪录"_s}, {u"Documentary"_s, u"纪录"_s}, {u"Documentary series"_s, u"纪录"_s},
        {u"紀錄片"_s, u"纪录"_s},
        {u"财经"_s, u"财经"_s}, {u"经济"_s, u"财经"_s}, {u"Finance"_s, u"财经"_s}, {u"Business"_s, u"财经"_s},
        {u"财经新闻"_s, u"财经"_s}, {u"財經"_s, u"财经"_s},
        {u"音乐"_s, u"音乐"_s}, {u"Music"_s, u"音乐"_s}, {u"Music / Ballet / Dance"_s, u"音乐"_s},
        {u"戏曲"_s, u"戏曲"_s}, {u"京剧"_s, u"戏曲"_s}, {u"越剧"_s, u"戏曲"_s}, {u"Opera"_s, u"戏曲"_s},
        {u"戲曲"_s, u"戏曲"_s},
        {u"教育"_s, u"教育"_s}, {u"科教"_s, u"教育"_s}, {u"Education"_s, u"教育"_s},
        {u"Education / Science / Factual topics"_s, u"教育"_s},
        {u"生活"_s, u"生活"_s}, {u"旅游"_s, u"生活"_s}, {u"美食"_s, u"生活"_s}, {u"Lifestyle"_s, u"生活"_s},
        {u"Travel"_s, u"生活"_s},
        // A Latin word counts where a word begins.
        {u"Transport"_s, u"其他"_s}, {u"Docudrama"_s, u"纪录"_s},
        {u""_s, u"其他"_s}, {u"   "_s, u"其他"_s}, {u"天文"_s, u"其他"_s}, {u"Misc"_s, u"其他"_s},
    };
    // A QTest row needs a non-empty name, so the empty category is labelled "(empty)".
    for (const auto &[category, genre] : rows)
        QTest::newRow(qPrintable(category.isEmpty() ? u"(empty)"_s : category)) << category << genre;
}

void TestGenres::categories()
{
    QFETCH(QString, category);
    QFETCH(QString, genre);
    QCOMPARE(genreOf(category).name, genre);
}

void TestGenres::firstCategoryThatNamesAGenre()
{
    // "Misc" names no genre, so the next entry, "足球", decides before "新闻" is reached.
    QCOMPARE(genreOf(QStringList{u"Misc"_s, u"足球"_s, u"新闻"_s}).name, u"体育"_s);
    QCOMPARE(genreOf(QStringList{u"Misc"_s}).name, u"其他"_s);
    // An empty list falls back to the other genre, the same as an unknown category.
    QCOMPARE(genreOf(QStringList{}).name, u"其他"_s);
}

// Told apart by colour and without it; every colour light enough for the page's dark text.
void TestGenres::everyGenreStandsApart()
{
    const QList<Genre> &all = genres();
    QCOMPARE(all.size(), 13);
    QCOMPARE(all.last().id, u"other"_s);
    QSet<QString> ids, names, colours, cues;
    for (const Genre &genre : all) {
        ids << genre.id;
        names << genre.name;
        colours << genre.colour;
        cues << genre.cue;
        QVERIFY(QRegularExpression(u"^[a-z]+$"_s).match(genre.id).hasMatch());
        QVERIFY2(QRegularExpression(u"^#[0-9a-f]{6}$"_s).match(genre.colour).hasMatch(), qPrintable(genre.colour));
        // The HSL lightness must stay above 0.7, in addition to the contrast check below.
        QVERIFY(QColor::fromString(genre.colour).lightnessF() > 0.7);
        // The grid's text (#111) reads on the colour at 4.5:1 and more, on a running programme's
        // shading (14 % black over it) too.
        const QColor colour = QColor::fromString(genre.colour);
        // The shading keeps 86 % of each channel, matching 14 % black laid over the colour.
        const QColor shaded = QColor::fromRgbF(colour.redF() * 0.86f, colour.greenF() * 0.86f, colour.blueF() * 0.86f);
        for (const QColor &background : {colour, shaded})
            QVERIFY2(contrast(background, QColor(0x11, 0x11, 0x11)) >= 4.5, qPrintable(genre.id));
        QCOMPARE(genre.cue.size(), 1);
        // The pointer is compared with the list element itself, so genreById must hand out
        // addresses into the list that genres() returns.
        QCOMPARE(genreById(genre.id), &genre);
    }
    QCOMPARE(ids.size(), all.size());
    QCOMPARE(names.size(), all.size());
    QCOMPARE(colours.size(), all.size());
    QCOMPARE(cues.size(), all.size());
    // An unknown id yields nullptr, not a fallback genre.
    QCOMPARE(genreById(u"nothing"_s), nullptr);
}

QTEST_MAIN(TestGenres)
#include "tst_genres.moc"
