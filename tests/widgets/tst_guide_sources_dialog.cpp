/*
 * Exercises the dialog that edits the list of programme guide sources and the ListingsSources
 * store behind it. Each test builds a ListingsSources on a temporary program directory and a
 * dialog over it, with FakeDialogs answering input, yes/no and message prompts. The tests call the
 * dialog's add, remove and move slots or its static offerGuides, then compare the store's list
 * with the dialog's list. Some tests open the store again on the same directory to see what was
 * written, and one reads UserSettings.dat directly.
 */
#include "browser/ListingsSourcesDialog.h"
#include "listings/updating/ListingsSources.h"
#include "support/FakeServices.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// 节目单来源…: what the user adds or removes is stored at once; what is no source is refused.
class TestGuideSourcesDialog : public QObject
{
    Q_OBJECT
private slots:
    void addsChecksAndRemoves()
    {
        QTemporaryDir programDir;
        ListingsSources sources(programDir.path());
        FakeDialogs dialogs;
        ListingsSourcesDialog dialog(sources, dialogs, nullptr);
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("sourceList"));
        QVERIFY(list);

        // The answer is padded with spaces; the stored entry must have them trimmed.
        dialogs.answers = {QStringLiteral(" https://epg.example.cn/guide.xml.gz ")};
        dialog.addAddress();
        QCOMPARE(dialogs.inputs.last().defaultText, QStringLiteral("https://"));
        // A file URL is stored as a local path with its percent escapes decoded, as the expected
        // list shows.
        QVERIFY(dialog.addSource(QStringLiteral("file:///home/user/%E8%8A%82%E7%9B%AE.xml")));
        // Neither a web address nor a file: a message, nothing stored.
        QVERIFY(!dialog.addSource(QStringLiteral("epg.example.cn/guide.xml")));
        // The refusal of an address with no scheme shows exactly one message, with an exclamation
        // icon.
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages.first().icon, MessageIcon::Exclamation);
        // The same source twice is kept once.
        QVERIFY(dialog.addSource(QStringLiteral("https://epg.example.cn/guide.xml.gz")));

        // Adding the duplicate reported success, yet the list still holds two entries.
        const QStringList both{QStringLiteral("https://epg.example.cn/guide.xml.gz"), QStringLiteral("/home/user/节目.xml")};
        QCOMPARE(sources.list(), both);
        QCOMPARE(list->count(), 2);

        // Removing row 0 takes the web address out of both the store and the list widget.
        list->setCurrentRow(0);
        dialog.removeSelected();
        QCOMPARE(sources.list(), QStringList{both[1]});
        QCOMPARE(list->item(0)->text(), both[1]);

        // A new dialog shows what is stored.
        ListingsSourcesDialog again(sources, dialogs, nullptr);
        // A fresh dialog fills its list from the store.
        QCOMPARE(again.sources(), QStringList{both[1]});
    }

    // A guide asked per channel and day is added by its address template, kept with its
    // placeholders; one whose placeholder would choose the server is refused with the reason.
    void addsJsonGuideTemplates()
    {
        QTemporaryDir programDir;
        ListingsSources sources(programDir.path());
        FakeDialogs dialogs;
        ListingsSourcesDialog dialog(sources, dialogs, nullptr);
        // The {name} and {date} placeholders are kept literally after trimming.
        dialogs.answers = {QStringLiteral(" http://epg.example.cn/epg?ch={name}&date={date} ")};
        dialog.addAddress();
        QVERIFY(dialogs.inputs.last().prompt.contains(QStringLiteral("{name}")));
        // A placeholder in the host part is refused. The message names the JSON guide address
        // form, and nothing is stored.
        QVERIFY(!dialog.addSource(QStringLiteral("http://{name}.example.cn/epg?date={date}")));
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages.first().text.contains(QStringLiteral("JSON 节目单网址")));
        QCOMPARE(sources.list(), QStringList{QStringLiteral("http://epg.example.cn/epg?ch={name}&date={date}")});
    }

    // A playlist file added offers the guides its header names that are not sources yet, in one
    // question; yes adds them after it, no adds nothing more.
    void playlistOffersItsGuides_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void playlistOffersItsGuides()
    {
        QFETCH(bool, yes);
        QTemporaryDir programDir;
        ListingsSources sources(programDir.path());
        FakeDialogs dialogs;
        // One yes/no answer is queued; the fake records each question it is asked.
        dialogs.yesNo = {yes};
        ListingsSourcesDialog dialog(sources, dialogs, nullptr);
        QVERIFY(dialog.addSource(QStringLiteral("https://epg.example.cn/a.xml")));
        QFile playlist(programDir.filePath(QStringLiteral("电视.m3u")));
        QVERIFY(playlist.open(QIODevice::WriteOnly));
        // The header names a.xml, which is already a source, and b.xml.gz. The one question must
        // name b.xml.gz and must not name a.xml.
        playlist.write("#EXTM3U x-tvg-url=\"https://epg.example.cn/a.xml,https://epg.example.cn/b.xml.gz\" "
                       "url-tvg=\"file:///etc/passwd\"\n#EXTINF:-1,CCTV1\nhttp://s/1\n");
        playlist.close();
        QVERIFY(dialog.addSource(playlist.fileName()));
        QCOMPARE(dialogs.questions.size(), 1);
        QVERIFY2(dialogs.questions[0].prompt.contains(QStringLiteral("https://epg.example.cn/b.xml.gz"))
                     && !dialogs.questions[0].prompt.contains(QStringLiteral("a.xml")),
                 qPrintable(dialogs.questions[0].prompt));
        // The playlist follows the existing source; on yes, the offered guide is added after it.
        QStringList expected{QStringLiteral("https://epg.example.cn/a.xml"), playlist.fileName()};
        if (yes)
            expected << QStringLiteral("https://epg.example.cn/b.xml.gz");
        QCOMPARE(sources.list(), expected);
        QCOMPARE(dialog.sources(), expected);
        // A guide file asks nothing.
        QFile guide(programDir.filePath(QStringLiteral("guide.xml")));
        QVERIFY(guide.open(QIODevice::WriteOnly));
        guide.write("<?xml version=\"1.0\"?>\n<tv></tv>\n");
        guide.close();
        // A file whose content is an XML guide asks no question, so the count stays at one.
        QVERIFY(dialog.addSource(guide.fileName()));
        QCOMPARE(dialogs.questions.size(), 1);
    }

    // A playlist's guides once answered, yes or no, are not offered again at the next start (a
    // new ListingsSources reads the file afresh), wherever the playlist moves in the list; a guide
    // its header names later is; a playlist removed and added again starts afresh.
    void offeredGuidesAnsweredOnce_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("between");
        QTest::addColumn<QStringList>("askedAgain");
        // askedAgain lists the guides that a restarted store must still offer; an empty list means
        // no second question.
        const QString b = QStringLiteral("https://epg.example.cn/b.xml"), c = QStringLiteral("https://epg.example.cn/c.xml");
        QTest::newRow("declined") << false << QString() << QStringList{};
        QTest::newRow("taken, then the guide removed") << true << u"remove the guide"_s << QStringList{};
        QTest::newRow("declined, the playlist moved up") << false << u"move the playlist up"_s << QStringList{};
        QTest::newRow("declined, a source before it removed") << false << u"remove the first"_s << QStringList{};
        QTest::newRow("declined, the header names one more") << false << u"one more guide"_s << QStringList{c};
        QTest::newRow("declined, the playlist added again") << false << u"add the playlist again"_s << QStringList{b};
    }
    void offeredGuidesAnsweredOnce()
    {
        QFETCH(bool, yes);
        QFETCH(QString, between);
        QFETCH(QStringList, askedAgain);
        QTemporaryDir programDir;
        const QString first = QStringLiteral("https://epg.example.cn/a.xml"), playlist = QStringLiteral("https://p.example.cn/l.m3u?k=1");
        QStringList guides{QStringLiteral("https://epg.example.cn/b.xml")};
        FakeDialogs dialogs;
        dialogs.yesNo = {yes};
        {
            ListingsSources sources(programDir.path());
            QVERIFY(sources.store({first, playlist}));
            // offerGuides returns the answer given and asks exactly one question.
            QCOMPARE(ListingsSourcesDialog::offerGuides(sources, dialogs, playlist, guides), yes);
            QCOMPARE(dialogs.questions.size(), 1);
            // Each variant changes the stored list, or the guides the header names, between the
            // first answer and the restart.
            QStringList list = sources.list();
            if (between == u"remove the guide")
                list.removeAll(guides[0]);
            else if (between == u"move the playlist up")
                list = {playlist, first};
            else if (between == u"remove the first")
                list.removeAll(first);
            else if (between == u"one more guide")
                guides << QStringLiteral("https://epg.example.cn/c.xml");
            else if (between == u"add the playlist again")
                QVERIFY(sources.store({first}));
            // For the add-again row, storing a list without the playlist dropped it, and this
            // store brings it back; its earlier answer must not carry over.
            QVERIFY(sources.store(list));
        }
        // A new store on the same directory reads the answers back from the files.
        ListingsSources restarted(programDir.path());
        dialogs.yesNo = {false};
        ListingsSourcesDialog::offerGuides(restarted, dialogs, playlist, guides);
        QCOMPARE(dialogs.questions.size(), askedAgain.isEmpty() ? 1 : 2);
        // The prompt is split on \r; the lines after the first must name the guides asked again,
        // in order.
        if (!askedAgain.isEmpty())
            QCOMPARE(dialogs.questions[1].prompt.split(u'\r').mid(1, askedAgain.size()), askedAgain);
    }

    // 上移/下移 set the priority; a correction stays with its source wherever it moves, and a
    // file of hand-written or broken corrections reads as whole or half hours or none.
    void ordersAndCorrects()
    {
        QTemporaryDir programDir;
        ListingsSources sources(programDir.path());
        FakeDialogs dialogs;
        ListingsSourcesDialog dialog(sources, dialogs, nullptr);
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("sourceList"));
        auto *offset = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("offset"));
        auto *up = dialog.findChild<QPushButton *>(QStringLiteral("moveUp"));
        QVERIFY(list && offset && up);
        // Three local paths; the third gets a correction and is moved to the top.
        const QStringList three{QStringLiteral("/a.xml"), QStringLiteral("/b.xml"), QStringLiteral("/c.xml")};
        for (const QString &source : three)
            QVERIFY(dialog.addSource(source));
        list->setCurrentRow(2);
        // -8 hours is stored as -480 minutes against /c.xml.
        offset->setValue(-8);
        QVERIFY(up->isEnabled());
        // One click on up and one moveSelected(-1) take /c.xml from row 2 to row 0, where up is
        // disabled.
        up->click();
        dialog.moveSelected(-1);
        QVERIFY(!up->isEnabled());
        QCOMPARE(sources.list(), (QStringList{three[2], three[0], three[1]}));
        // The -480 moved with its source; the others stay at 0.
        QCOMPARE(sources.offsets(), (QList<int>{-480, 0, 0}));
        list->setCurrentRow(1);
        // Selecting another row shows that row's own correction, which is zero.
        QCOMPARE(offset->value(), 0.0);
        // 5.5 hours is 330 minutes, and moving /a.xml down keeps the 330 with it.
        offset->setValue(5.5);
        dialog.moveSelected(1);
        QCOMPARE(sources.offsetOf(three[0]), 330);
        // The selection followed /a.xml to the last row, so the removal takes it along with its
        // correction.
        dialog.removeSelected();
        QCOMPARE(sources.list(), (QStringList{three[2], three[1]}));
        QCOMPARE(sources.offsets(), (QList<int>{-480, 0}));

        QFile file(programDir.filePath(QStringLiteral("UserSettings.dat")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // On disk the first source's correction is written in hours, as -8. The zero correction of
        // the second source is not written with a plus sign.
        QVERIFY2(text.contains("SOURCE1_OFFSET=-8\r\n") && !text.contains("SOURCE2_OFFSET=+"), text.constData());
    }

    void correctionTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minutes");
        // Whole hours with or without a sign read as minutes, e.g. +8 gives 480 and -5.5 gives
        // -330.
        QTest::newRow("plus") << "+8" << 480;
        QTest::newRow("bare") << "8" << 480;
        QTest::newRow("half") << "-5.5" << -330;
        // A quarter hour, +25, words or an empty text all read as 0.
        QTest::newRow("quarter") << "+5.75" << 0;
        QTest::newRow("beyond a day") << "+25" << 0;
        QTest::newRow("words") << "eight" << 0;
        QTest::newRow("missing") << "" << 0;
    }
    void correctionTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, minutes);
        QCOMPARE(ListingsSources::offsetFrom(text), minutes);
        // Every nonzero result must survive offsetText and then offsetFrom, e.g. -330 goes to text
        // and back to -330.
        if (minutes)
            QCOMPARE(ListingsSources::offsetFrom(ListingsSources::offsetText(minutes)), minutes);
    }
};

QTEST_MAIN(TestGuideSourcesDialog)
#include "tst_guide_sources_dialog.moc"
