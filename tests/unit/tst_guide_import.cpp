#include "listings/updating/ListingsImport.h"
#include "listings/store/ListingsStore.h"
#include "listings/reading/XmltvTime.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <cstring>

namespace {
const QString Fixtures = QStringLiteral(ORVINTA_FIXTURES "/xmltv/");
constexpr qint64 Now = 1765584000; // 2025-12-13 00:00 UTC: none of the fixtures' programmes is old

qint64 utc(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toSecsSinceEpoch();
}

// An input of any size made as it is read: a programme whose title attribute never ends.
class EndlessAttribute : public QIODevice
{
public:
    explicit EndlessAttribute(qint64 size) : m_size(size) { open(ReadOnly); }
    qint64 readData(char *data, qint64 max) override
    {
        static const QByteArray head = "<?xml version=\"1.0\"?><tv><programme channel=\"x\" start=\"";
        qint64 n = 0;
        for (; n < max && m_pos < m_size; ++n, ++m_pos)
            data[n] = m_pos < head.size() ? head[m_pos] : '2';
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }
    bool atEnd() const override { return m_pos >= m_size; }

private:
    qint64 m_size;
    qint64 m_pos = 0;
};

// A guide made as it is read: programmes of long ago, each with a description of almost 64 KiB.
class LongDescriptions : public QIODevice
{
public:
    explicit LongDescriptions(int programmes) : m_left(programmes) { open(ReadOnly); }
    qint64 readData(char *data, qint64 max) override
    {
        while (m_pending.size() < max && m_left >= 0) {
            if (m_left-- == 0) {
                m_pending += "</tv>\n";
            } else {
                if (m_pending.isEmpty() && !m_started)
                    m_pending = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
                m_started = true;
                m_pending += "<programme channel=\"old\" start=\"20000101000000\" stop=\"20000101010000\"><title>旧</title><desc>"
                    + QByteArray(60000, 'x') + "</desc></programme>\n";
            }
        }
        const qint64 n = std::min<qint64>(max, m_pending.size());
        std::memcpy(data, m_pending.constData(), size_t(n));
        m_pending.remove(0, n);
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }
    bool atEnd() const override { return m_left < 0 && m_pending.isEmpty(); }

private:
    int m_left;
    bool m_started = false;
    QByteArray m_pending;
};

// A guide of one channel and many programmes, far more than the import hands over at a time;
// every other programme lacks its stop. Without its end when `broken`.
QByteArray longGuide(int programmes, bool broken)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n"
                     "<channel id=\"long\"><display-name>长台</display-name></channel>\n";
    const QDateTime first(QDate(2026, 12, 13), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < programmes; ++i) {
        const QDateTime start = first.addSecs(600 * i);
        xml += "<programme channel=\"long\" start=\"" + start.toString(u"yyyyMMddHHmmss").toLatin1() + '"';
        if (i % 2 == 0)
            xml += " stop=\"" + start.addSecs(600).toString(u"yyyyMMddHHmmss").toLatin1() + '"';
        xml += "><title>节目" + QByteArray::number(i) + "</title></programme>\n";
    }
    return xml + (broken ? "<programme" : "</tv>\n");
}

ListingsStore::Source source(const QString &address)
{
    ListingsStore::Source record;
    record.address = address;
    return record;
}

long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
} // namespace

class TestGuideImport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ListingsStore> m_store;

    ListingsImportOutcome importFile(const QString &name, const QString &source = QStringLiteral("test"))
    {
        QFile file(Fixtures + name);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("fixture %s missing", qPrintable(name));
        return importListings(file, *m_store, ::source(source), Now);
    }
    QStringList titles(const QString &channel)
    {
        QStringList list;
        for (const auto &p : m_store->programmes(channel, 0, std::numeric_limits<qint64>::max() / 2))
            list << p.title;
        return list;
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        QFile::remove(m_dir.filePath(QStringLiteral("guide.sqlite")));
        m_store = std::make_unique<ListingsStore>(m_dir.filePath(QStringLiteral("guide.sqlite")));
        QString error;
        QVERIFY2(m_store->open(&error), qPrintable(error));
    }
    void cleanup() { m_store.reset(); }

    void times_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("expected"); // -1: not a time
        QTest::newRow("no zone is UTC") << QByteArray("20261213080000") << utc("2026-12-13T08:00:00Z");
        QTest::newRow("offset") << QByteArray("20261213080000 +0800") << utc("2026-12-13T00:00:00Z");
        QTest::newRow("negative offset") << QByteArray("20261212200000 -0500") << utc("2026-12-13T01:00:00Z");
        QTest::newRow("minutes only") << QByteArray("202612131000") << utc("2026-12-13T10:00:00Z");
        QTest::newRow("day only") << QByteArray("20261213") << utc("2026-12-13T00:00:00Z");
        QTest::newRow("year only") << QByteArray("2026") << utc("2026-01-01T00:00:00Z");
        QTest::newRow("zone name") << QByteArray("20260701120000 Europe/London") << utc("2026-07-01T11:00:00Z");
        QTest::newRow("UTC named") << QByteArray("20261213080000 UTC") << utc("2026-12-13T08:00:00Z");
        QTest::newRow("odd length") << QByteArray("2026121308000") << qint64(-1);
        QTest::newRow("bad month") << QByteArray("20261313080000") << qint64(-1);
        QTest::newRow("unknown zone") << QByteArray("20261213080000 Nowhere/Land") << qint64(-1);
        QTest::newRow("empty") << QByteArray() << qint64(-1);
    }
    void times()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, expected);
        const auto parsed = parseXmltvTime(text);
        QCOMPARE(parsed.value_or(-1), expected);
    }

    // What the reference tool prints of a file is what the store holds.
    void agreesWithReferenceTool_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("plain"); // the same file as the tool can read it
        QTest::addColumn<bool>("timesInUtc");
        QTest::newRow("UTC, missing stop") << "utc.xml" << "utc.xml" << true;
        QTest::newRow("gzip") << "utc.xml.gz" << "utc.xml" << true;
        QTest::newRow("offsets and short times") << "offsets.xml" << "offsets.xml" << false;
        QTest::newRow("entities") << "entities.xml" << "entities.xml" << true;
        QTest::newRow("whitespace") << "whitespace.xml" << "whitespace.xml" << true;
        QTest::newRow("no programmes") << "empty.xml" << "empty.xml" << true;
    }
    void agreesWithReferenceTool()
    {
        QFETCH(QString, file);
        QFETCH(QString, plain);
        QFETCH(bool, timesInUtc);
        const auto outcome = importFile(file);
        QVERIFY2(outcome.ok, qPrintable(outcome.error));

        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral("tv_to_text"), {Fixtures + plain});
        QVERIFY2(tool.waitForFinished(60000) && tool.exitCode() == 0, "tv_to_text (xmltv-util) failed");
        QStringList expected, expectedTimes;
        for (const QString &line : QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n')) {
            const QStringList cells = line.split(u'\t');
            if (cells.size() != 3)
                continue;
            expected << cells[1];
            expectedTimes << cells[0].left(5);
        }
        QStringList stored, storedTimes;
        for (const auto &channel : m_store->channels())
            for (const auto &p : m_store->programmes(channel.id, 0, Now * 2)) {
                stored << (p.subTitle.isEmpty() ? p.title : p.title + QStringLiteral(" // ") + p.subTitle);
                storedTimes << QDateTime::fromSecsSinceEpoch(p.start, Qt::UTC).toString(QStringLiteral("HH:mm"));
            }
        QCOMPARE(stored.size(), expected.size());
        QCOMPARE(outcome.programmes, int(expected.size()));
        if (timesInUtc) {
            // The tool prints in file order; the store by channel and time, as the fixtures are.
            QCOMPARE(stored, expected);
            QCOMPARE(storedTimes, expectedTimes);
        } else {
            stored.sort();
            expected.sort();
            QCOMPARE(stored, expected);
        }
    }

    void keepsWhatTheFileSays()
    {
        QVERIFY(importFile(QStringLiteral("utc.xml")).ok);
        const auto cctv1 = m_store->channel(QStringLiteral("cctv1.cctv.cn"));
        QVERIFY(cctv1);
        QCOMPARE(cctv1->name, QStringLiteral("CCTV-1 综合"));
        QCOMPARE(cctv1->names, (QStringList{QStringLiteral("CCTV-1 综合"), QStringLiteral("CCTV1")}));
        const auto list = m_store->programmes(QStringLiteral("cctv1.cctv.cn"), 0, Now * 2);
        QCOMPARE(list.size(), 3);
        // A missing stop is the next programme's start.
        QCOMPARE(list[1].stop.value_or(0), utc("2026-12-13T02:00:00Z"));
        QCOMPARE(list[2].desc, QStringLiteral("第一集。"));
        QCOMPARE(list[2].category, QStringLiteral("电视剧"));
        QCOMPARE(list[2].episodeNum, QStringLiteral("1"));
    }

    void chineseFirstAndBadProgrammesSkipped()
    {
        const auto outcome = importFile(QStringLiteral("languages.xml"));
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        QCOMPARE(outcome.skipped, 2); // a bad start, no title
        QCOMPARE(titles(QStringLiteral("cctv1.cctv.cn")),
                 (QStringList{QStringLiteral("晚间新闻 中中"), QStringLiteral("<b>最后</b>")}));
        QCOMPARE(m_store->programmes(QStringLiteral("cctv1.cctv.cn"), 0, Now * 2).first().desc, QStringLiteral("English"));
    }

    // Characters whose second GBK byte is "]" or "\" among them.
    void gbkEncoding()
    {
        const auto outcome = importFile(QStringLiteral("gbk.xml"));
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        QCOMPARE(titles(QStringLiteral("cctv1.cctv.cn")), QStringList{QStringLiteral("沒有註解的揮灑")});
        QCOMPARE(m_store->channel(QStringLiteral("cctv5.cctv.cn"))->name, QStringLiteral("CCTV-5 体育"));
    }

    // A broken or hostile file is refused with a reason and the guide stays as it was.
    void brokenFilesChangeNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not well formed") << "not-well-formed.xml" << "第 5 行";
        QTest::newRow("not XMLTV") << "not-xmltv.xml" << "不是 XMLTV";
        QTest::newRow("truncated gzip") << "truncated.xml.gz" << "截断";
        QTest::newRow("bad gzip") << "bad-gzip.xml.gz" << "损坏";
        QTest::newRow("billion laughs") << "billion-laughs.xml" << "实体";
        QTest::newRow("external entity") << "external-entity.xml" << "外部实体";
    }
    void brokenFilesChangeNothing()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        QVERIFY(importFile(QStringLiteral("utc.xml")).ok);
        const QStringList before = titles(QStringLiteral("cctv1.cctv.cn"));
        const auto outcome = importFile(file);
        QVERIFY(!outcome.ok);
        QVERIFY2(outcome.error.contains(reason), qPrintable(outcome.error));
        QCOMPARE(titles(QStringLiteral("cctv1.cctv.cn")), before);
        QCOMPARE(m_store->channelCount(), 2);
    }

    void hugeAttributeIsRefusedInBoundedMemory()
    {
        const long before = peakResidentKiB();
        EndlessAttribute input(100 * 1024 * 1024);
        const auto outcome = importListings(input, *m_store, source(QStringLiteral("x")), Now);
        QVERIFY(!outcome.ok);
        QVERIFY2(outcome.error.contains(QStringLiteral("过大")), qPrintable(outcome.error));
        QVERIFY2(peakResidentKiB() - before < 80 * 1024, "the parser kept the attribute");
    }

    // The records between the reading and the storing thread stay few when their texts are long.
    void longTextsInBoundedMemory()
    {
        const long before = peakResidentKiB();
        LongDescriptions input(2000); // 120 MB of descriptions, 240 MB as Qt's strings
        const auto outcome = importListings(input, *m_store, source(QStringLiteral("x")), Now);
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        QCOMPARE(m_store->programmeCount(), qint64(0)); // all too old to keep: only read and handed over
        QVERIFY2(peakResidentKiB() - before < 80 * 1024, "the long texts piled up between the threads");
    }

    void reimportReplacesOnlyItsSource()
    {
        QVERIFY(importFile(QStringLiteral("utc.xml"), QStringLiteral("a")).ok);
        QVERIFY(importFile(QStringLiteral("offsets.xml"), QStringLiteral("b")).ok);
        QVERIFY(importFile(QStringLiteral("utc.xml"), QStringLiteral("a")).ok);
        QCOMPARE(m_store->programmeCount(), qint64(5 + 3));
        QCOMPARE(m_store->source(QStringLiteral("a"))->counts.programmes, 5);
    }

    // Reading and storing run side by side: nothing is lost between them, a missing stop is
    // found in a later part of the file, and a cancelled or broken import keeps the old guide.
    void longGuide_data()
    {
        QTest::addColumn<int>("cancelAfter"); // programmes stored when the import is cancelled; 0: never
        QTest::addColumn<bool>("broken");
        QTest::addColumn<QString>("error");
        QTest::newRow("whole") << 0 << false << QString();
        QTest::newRow("cancelled") << 3000 << false << QStringLiteral("已取消");
        QTest::newRow("broken at the end") << 0 << true << QStringLiteral("第 20004 行");
    }
    void longGuide()
    {
        QFETCH(int, cancelAfter);
        QFETCH(bool, broken);
        QFETCH(QString, error);
        constexpr int Count = 20000;
        QVERIFY(importFile(QStringLiteral("utc.xml"), QStringLiteral("long")).ok);
        QBuffer input;
        input.setData(::longGuide(Count, broken));
        QVERIFY(input.open(QIODevice::ReadOnly));
        const auto outcome = importListings(input, *m_store, source(QStringLiteral("long")), Now,
                                            [&](qint64, int stored) { return cancelAfter == 0 || stored < cancelAfter; });
        if (!error.isEmpty()) {
            QVERIFY(!outcome.ok);
            QVERIFY2(outcome.error.contains(error), qPrintable(outcome.error));
            QCOMPARE(m_store->programmeCount(), qint64(5));
            QCOMPARE(titles(QStringLiteral("cctv1.cctv.cn")).size(), 3);
            return;
        }
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        QCOMPARE(outcome.programmes, Count);
        QCOMPARE(m_store->programmeCount(), qint64(Count));
        const auto stored = m_store->programmes(QStringLiteral("long"), 0, std::numeric_limits<qint64>::max() / 2);
        QCOMPARE(stored.size(), Count);
        for (int i = 0; i < Count; ++i) {
            QCOMPARE(stored[i].title, QStringLiteral("节目%1").arg(i));
            if (i + 1 < Count)
                QCOMPARE(stored[i].stop.value_or(-1), stored[i + 1].start);
        }
    }

    void oldProgrammesAreDropped()
    {
        QFile file(Fixtures + QStringLiteral("utc.xml"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const qint64 twoWeeksLater = utc("2026-12-27T00:00:00Z");
        const auto outcome = importListings(file, *m_store, source(QStringLiteral("a")), twoWeeksLater);
        QVERIFY(outcome.ok);
        QCOMPARE(m_store->programmeCount(), qint64(0));
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one character") << "球" << QStringList{"足球之夜"};
        QTest::newRow("two characters") << "新闻" << QStringList{"新闻联播"};
        QTest::newRow("three characters") << "足球之" << QStringList{"足球之夜"};
        QTest::newRow("whole title") << "焦点访谈" << QStringList{"焦点访谈"};
        QTest::newRow("sub-title") << "12期" << QStringList{"焦点访谈"};
        QTest::newRow("description") << "第一集" << QStringList{"电视剧"};
        QTest::newRow("latin, any case and width") << "ｎｂａ" << QStringList{"NBA 常规赛"};
        QTest::newRow("spaces and punctuation aside") << "NBA常规-赛" << QStringList{"NBA 常规赛"};
        QTest::newRow("not adjacent") << "新播" << QStringList{};
        QTest::newRow("quotes are text") << "\"新闻\" OR 足" << QStringList{};
        QTest::newRow("nothing to look for") << "，。" << QStringList{};
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        QVERIFY(importFile(QStringLiteral("utc.xml")).ok);
        for (bool indexed : {false, true}) {
            if (indexed)
                QVERIFY(m_store->rebuildSearchIndex());
            QCOMPARE(m_store->searchReady(), indexed);
            QStringList found;
            for (const auto &p : m_store->search(query, 0, 100))
                found << p.title;
            QCOMPARE(found, expected);
        }
    }
};

QTEST_GUILESS_MAIN(TestGuideImport)
#include "tst_guide_import.moc"
