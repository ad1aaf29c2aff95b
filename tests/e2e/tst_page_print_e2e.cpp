// The guide's pages on paper, printed by the real web engine into a PDF and read back with
// poppler: the grid's day in spans of hours across sheets of ten channels, every half-hour
// programme's title in one piece, the hour header and the channel column on every sheet; the
// other guide pages print their titles whole too.
#include "listings/pages/ListingsPages.h"
#include "listings/pages/OwnAddress.h"
#include "listings/store/ListingsStore.h"
#include "support/EngineTestMain.h"
#include "support/ImportedGuide.h"

#include <QPageLayout>
#include <QPageSize>
#include <QTemporaryDir>
#include <QtTest>

#ifdef ORVINTA_WEB_ENGINE_webkitgtk
#include "web/webkitgtk/WebKitGtkWebView.h"

#include <poppler-qt6.h>
#endif

namespace {
const QDate Day(2026, 12, 13);
constexpr int Channels = 12;

// "零三台一七": the channel's and the half hour's numbers in Chinese digits, five characters
// each, none a part of another.
QString titleOf(int channel, int half)
{
    static const QString digits = QStringLiteral("零一二三四五六七八九");
    return QString(digits[channel / 10]) + digits[channel % 10] + u'台' + digits[half / 10] + digits[half % 10];
}

qint64 at(int half)
{
    return QDateTime(Day, QTime(0, 0)).addSecs(half * 1800).toSecsSinceEpoch();
}

QString xmltvTime(qint64 t)
{
    return QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc()).toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(" +0000");
}

// Twelve channels, each a half-hour programme from midnight to midnight.
QByteArray guideFile()
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n");
    for (int c = 1; c <= Channels; ++c)
        text += QStringLiteral("<channel id=\"c%1\"><display-name>频道%1</display-name></channel>\n").arg(c);
    for (int c = 1; c <= Channels; ++c)
        for (int h = 0; h < 48; ++h)
            text += QStringLiteral("<programme start=\"%1\" stop=\"%2\" channel=\"c%3\"><title>%4</title>"
                                   "<category>新闻</category></programme>\n")
                        .arg(xmltvTime(at(h)), xmltvTime(at(h + 1)))
                        .arg(c)
                        .arg(titleOf(c, h));
    return (text + QStringLiteral("</tv>\n")).toUtf8();
}

std::unique_ptr<ListingsStore> store;

OwnReply answer(const QUrl &url)
{
    ListingsPages pages(ListingsPages::Context{[] { return store.get(); }, [] { return Day; },
                                               [] { return at(39); }});
    return pages.render(url);
}
} // namespace

class TestPagePrintEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
#ifndef ORVINTA_WEB_ENGINE_webkitgtk
        QSKIP("prints through WebKitGTK");
#endif
        if (QGuiApplication::platformName() == u"offscreen")
            QSKIP("needs an X display (scripts/run-tests.sh provides one)");
        QVERIFY(m_dir.isValid());
        store = storeOf(m_dir.filePath(QStringLiteral("guide.sqlite")), guideFile(), at(0));
        QVERIFY(store);
    }

    // Each sheet: ten channels (the second two) and four hours, the spans in order; on portrait
    // A4, the narrower paper.
    void theGridPrintsInSpansWithEveryTitleWhole()
    {
        const QStringList sheets = printed(OwnAddress::of(GridRequest{.day = Day}));
        QCOMPARE(sheets.size(), 6 * 2);
        for (int span = 0; span < 6; ++span)
            for (int block = 0; block < 2; ++block) {
                const QString &sheet = sheets[span * 2 + block];
                const QString where = QStringLiteral("sheet %1: %2").arg(span * 2 + block + 1).arg(sheet.left(400));
                QVERIFY2(sheet.contains(u"频道"_qs), qPrintable(where));
                QVERIFY2(sheet.contains(QTime(span * 4, 0).toString(u"HH:mm"_qs)), qPrintable(where));
                for (int c = block * 10 + 1; c <= std::min(block * 10 + 10, Channels); ++c) {
                    QVERIFY2(sheet.contains(QStringLiteral("频道%1").arg(c)), qPrintable(where));
                    for (int h = span * 8; h < span * 8 + 8; ++h)
                        QVERIFY2(sheet.contains(titleOf(c, h)), qPrintable(titleOf(c, h) + u' ' + where));
                }
            }
    }

    // The other pages are lists: a title is whole wherever it lands.
    void otherPagesPrintTheirTitlesWhole_data()
    {
        QTest::addColumn<QUrl>("address");
        QTest::addColumn<QString>("title");
        QTest::newRow("全部频道") << OwnAddress::of(AllChannelsRequest{}) << u"频道12"_qs;
        QTest::newRow("a channel's day") << OwnAddress::of(ChannelDayRequest{.channel = u"c3"_qs, .day = Day}) << titleOf(3, 47);
        QTest::newRow("现在播出") << OwnAddress::of(NowRequest{}) << titleOf(7, 39);
        QTest::newRow("search") << OwnAddress::of(SearchRequest{.query = titleOf(5, 44)}) << titleOf(5, 44);
    }
    void otherPagesPrintTheirTitlesWhole()
    {
        QFETCH(QUrl, address);
        QFETCH(QString, title);
        const QString text = printed(address).join(u'\n');
        QVERIFY2(text.contains(title), qPrintable(text.left(600)));
    }

private:
    // The text of each printed sheet of the page at the address, on A4 as the print dialog offers it.
    QStringList printed(const QUrl &address)
    {
        QStringList sheets;
#ifdef ORVINTA_WEB_ENGINE_webkitgtk
        QWidget window;
        window.resize(1000, 700);
        auto *web = new WebKitGtkWebView(&window);
        web->widget()->setGeometry(0, 0, 1000, 700);
        window.show();
        bool complete = false;
        connect(web, &WebView::NavigateComplete2, this, [&] { complete = true; });
        web->Navigate(address.toString(QUrl::FullyEncoded));
        [&] { QTRY_VERIFY_WITH_TIMEOUT(complete && !web->Busy(), 60000); }();
        const QString pdf = m_dir.filePath(QStringLiteral("page.pdf"));
        [&] {
            QVERIFY(web->printToPdf(pdf, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                                      QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter)));
        }();
        const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(pdf);
        if (!document)
            return {};
        for (int i = 0; i < document->numPages(); ++i)
            if (const std::unique_ptr<Poppler::Page> page = document->page(i))
                // The CJK font's glyphs map back to Kangxi radicals (⼀ for 一) in part.
                sheets << page->text(QRectF()).normalized(QString::NormalizationForm_KC);
        delete web;
#else
        Q_UNUSED(address);
#endif
        return sheets;
    }

    QTemporaryDir m_dir;
};

int main(int argc, char *argv[])
{
    return runEngineTest<TestPagePrintEndToEnd>(argc, argv, &answer);
}

#include "tst_page_print_e2e.moc"
