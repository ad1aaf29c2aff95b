// Reminders of the guide: set from the pages by the program, kept in the store across restarts
// and re-imports, told once at the lead time, and missed ones told at the next start.
#include "listings/Listings.h"
#include "listings/pages/OwnAddress.h"
#include "listings/store/StoreImport.h"
#include "listings/updating/ListingsImport.h"
#include "support/TempProgramDir.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTest>

namespace {
const QTimeZone Beijing("Asia/Shanghai");

qint64 at(int hour, int minute)
{
    return QDateTime(QDate(2026, 12, 13), QTime(hour, minute), Beijing).toSecsSinceEpoch();
}

// One channel's evening; in the second edition 足球之夜 starts half an hour later.
QByteArray guideFile(bool moved)
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<tv><channel id="cctv5.cn"><display-name>CCTV-5 体育</display-name></channel>
<programme start="20261213183000 +0800" stop="20261213193000 +0800" channel="cctv5.cn"><title>体育新闻</title></programme>
<programme start="%1 +0800" stop="20261213220000 +0800" channel="cctv5.cn"><title>足球之夜</title></programme>
<programme start="20261213220000 +0800" stop="20261213223000 +0800" channel="cctv5.cn"><title>篮球公园</title></programme>
</tv>
)").arg(moved ? QStringLiteral("20261213203000") : QStringLiteral("20261213200000")).toUtf8();
}

// The title a 提醒我 address names; none when it names no programme.
QString titleOf(const QUrl &remind)
{
    const auto request = OwnAddress::parse(remind);
    return request && std::holds_alternative<RemindAction>(*request) ? std::get<RemindAction>(*request).title : QString();
}

// The first address of an action link (提醒我 or 取消) on a page.
QUrl firstLink(const QString &html, const QString &action)
{
    const QRegularExpression link(QStringLiteral("<a href=\"(orvinta:%1\\?[^\"]*)\">").arg(action));
    const auto match = link.match(html);
    return match.hasMatch() ? QUrl(match.captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&"))) : QUrl();
}
} // namespace

class TestReminders : public QObject
{
    Q_OBJECT

private:
    TempProgramDir m_dir;
    qint64 m_now = 0;

    std::unique_ptr<Listings> openGuide()
    {
        return std::make_unique<Listings>(Listings::Settings{m_dir.path(), m_dir.file(QStringLiteral("guide.sqlite")), m_dir.path(),
                                                             [this] { return m_now; }, [] { return QDate(2026, 12, 13); }, {}});
    }
    void import(bool moved)
    {
        ListingsStore store(m_dir.file(QStringLiteral("guide.sqlite")));
        QVERIFY(store.open());
        QBuffer file;
        file.setData(guideFile(moved));
        file.open(QIODevice::ReadOnly);
        ListingsStore::Source source;
        source.address = m_dir.file(QStringLiteral("guide.xml"));
        QVERIFY(importListings(file, store, source, m_now).ok);
        QVERIFY(store.rebuildSearchIndex());
    }
    QString page(Listings &guide, const QUrl &url) { return QString::fromUtf8(guide.page(url)); }

private slots:
    void init()
    {
        qputenv("TZ", "Asia/Shanghai");
        QFile::remove(m_dir.file(QStringLiteral("guide.sqlite")));
        QFile::remove(m_dir.file(QStringLiteral("guide-user.sqlite")));
        QFile::remove(m_dir.file(QStringLiteral("UserSettings.dat")));
        m_now = at(19, 0);
        import(false);
    }

    // 提醒我 stands beside every programme still to come, on each page that lists one.
    void offeredForWhatIsToCome_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::newRow("channel") << OwnAddress::of(ChannelDayRequest{.channel = QStringLiteral("cctv5.cn")});
        QTest::newRow("search") << OwnAddress::of(SearchRequest{QStringLiteral("足球")});
        QTest::newRow("now and next") << OwnAddress::of(NowRequest{});
    }
    void offeredForWhatIsToCome()
    {
        QFETCH(QUrl, url);
        auto guide = openGuide();
        const QString html = page(*guide, url);
        const QUrl remind = firstLink(html, QStringLiteral("remind"));
        QVERIFY2(remind.isValid() && titleOf(remind) == u"足球之夜", qPrintable(html));
        // Not for the programme on air.
        QVERIFY(!html.contains(QStringLiteral("title=%E4%BD%93%E8%82%B2%E6%96%B0%E9%97%BB")));
    }

    void setFromThePageAndCancelled()
    {
        auto guide = openGuide();
        const QUrl remind = firstLink(page(*guide, OwnAddress::of(ChannelDayRequest{.channel = QStringLiteral("cctv5.cn")})), QStringLiteral("remind"));
        // As a page, the address does nothing: only the program's action sets a reminder.
        page(*guide, remind);
        QVERIFY(guide->reminders()->all().isEmpty());

        QCOMPARE(guide->act(remind), QStringLiteral("已设提醒：CCTV-5 体育 12月13日 20:00 足球之夜（开播前 5 分钟）"));
        guide->act(remind); // twice is once
        QCOMPARE(guide->reminders()->all().size(), 1);
        const QString channel = page(*guide, OwnAddress::of(ChannelDayRequest{.channel = QStringLiteral("cctv5.cn")}));
        QVERIFY(channel.contains(QStringLiteral("已设提醒")));
        QCOMPARE(titleOf(firstLink(channel, QStringLiteral("remind"))), QStringLiteral("篮球公园"));
        const QString mine = page(*guide, OwnAddress::of(RemindersRequest{}));
        QVERIFY(mine.contains(QStringLiteral("12月13日 20:00")) && mine.contains(QStringLiteral("足球之夜")));

        QCOMPARE(guide->act(firstLink(mine, QStringLiteral("cancel-reminder"))),
                 QStringLiteral("已取消提醒：CCTV-5 体育 12月13日 20:00 足球之夜"));
        QVERIFY(guide->reminders()->all().isEmpty());
        QVERIFY(page(*guide, OwnAddress::of(RemindersRequest{})).contains(QStringLiteral("还没有提醒")));
    }

    // A forged or stale address sets nothing.
    void refused_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("said");
        QTest::newRow("on air") << OwnAddress::of(RemindAction{QStringLiteral("cctv5.cn"), at(18, 30), QStringLiteral("体育新闻")})
                                << QStringLiteral("这个节目已经开始了。");
        QTest::newRow("no such title") << OwnAddress::of(RemindAction{QStringLiteral("cctv5.cn"), at(20, 0), QStringLiteral("别的节目")})
                                       << QStringLiteral("无法设提醒：节目单里没有这个节目。");
        QTest::newRow("no start") << QUrl(QStringLiteral("orvinta:remind?channel=cctv5.cn&title=x"))
                                  << QStringLiteral("无法设提醒：地址不完整。");
        QTest::newRow("cancel unknown") << OwnAddress::of(CancelReminderAction{99}) << QStringLiteral("这个提醒已经取消了。");
    }
    void refused()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, said);
        auto guide = openGuide();
        QCOMPARE(guide->act(url), said);
        QVERIFY(guide->reminders()->all().isEmpty());
    }

    // An import holds the guide's file for its whole length: the user's own writes (a reminder,
    // ☆) are in a file of their own and land at once all the same.
    void userWritesGoOnWhileAnImportWrites()
    {
        auto guide = openGuide();
        QVERIFY(guide->reminders());
        ListingsStore importer(m_dir.file(QStringLiteral("guide.sqlite")));
        QVERIFY(importer.open());
        {
            StoreImport import(importer, QStringLiteral("another"), m_now);
            QVERIFY(import.ok());
            QVERIFY(guide->act(OwnAddress::of(RemindAction{QStringLiteral("cctv5.cn"), at(20, 0), QStringLiteral("足球之夜")}))
                        .startsWith(u"已设提醒"));
            QVERIFY(!guide->act(OwnAddress::of(FavouriteAction{QStringLiteral("cctv5.cn"), true})).isEmpty());
            QVERIFY(import.ok()); // the import goes on and commits afterwards
        }
        ListingsStore reader(m_dir.file(QStringLiteral("guide.sqlite")));
        QVERIFY(reader.open());
        QCOMPARE(reader.reminders()->all().size(), 1);
        QCOMPARE(reader.favourites(), QStringList{QStringLiteral("cctv5.cn")});
    }

    // Told once, at the lead time before the start: 5 minutes, or what UserSettings.dat says.
    void toldOnceAtTheLeadTime_data()
    {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<int>("minutes");
        QTest::newRow("default") << QByteArray() << 5;
        QTest::newRow("set") << QByteArray("[XMLTV]\r\nREMINDMINUTES=30\r\n") << 30;
        QTest::newRow("not a number") << QByteArray("[XMLTV]\r\nREMINDMINUTES=soon\r\n") << 5;
        QTest::newRow("negative") << QByteArray("[XMLTV]\r\nREMINDMINUTES=-3\r\n") << 5;
    }
    void toldOnceAtTheLeadTime()
    {
        QFETCH(QByteArray, setting);
        QFETCH(int, minutes);
        if (!setting.isEmpty())
            m_dir.writeBytes(QStringLiteral("UserSettings.dat"), setting);
        auto guide = openGuide();
        QSignalSpy alerts(&guide->alarm(), &ReminderAlarm::alert);
        guide->alarm().start();
        QVERIFY(guide->act(OwnAddress::of(RemindAction{QStringLiteral("cctv5.cn"), at(20, 0), QStringLiteral("足球之夜")})).startsWith(u"已设提醒"));
        QVERIFY(alerts.isEmpty());
        // The timer waits for the alert time (or a few minutes at most), not a tick a second.
        QVERIFY(guide->alarm().nextCheckIn() > 1000);

        m_now = at(20, 0) - minutes * 60 - 1;
        guide->alarm().check();
        QVERIFY(alerts.isEmpty());
        m_now += 1;
        guide->alarm().check();
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts[0][0].value<ReminderAlarm::Kind>(), ReminderAlarm::Kind::Soon);
        QCOMPARE(alerts[0][1].value<QList<Reminder>>().first().title, QStringLiteral("足球之夜"));
        guide->alarm().check();
        QCOMPARE(alerts.size(), 1);
        // Told, and still set: the page does not offer 提醒我 again.
        QVERIFY(page(*guide, OwnAddress::of(ChannelDayRequest{.channel = QStringLiteral("cctv5.cn")})).contains(QStringLiteral("已设提醒")));
        QCOMPARE(guide->alarm().nextCheckIn(), -1);
    }

    // The program ends between setting and firing: the reminder waits in the store; one whose
    // programme began while the program was not running is told once as missed.
    void restarts()
    {
        {
            auto guide = openGuide();
            guide->act(OwnAddress::of(RemindAction{QStringLiteral("cctv5.cn"), at(20, 0), QStringLiteral("足球之夜")}));
            guide->act(OwnAddress::of(RemindAction{QStringLiteral("cctv5.cn"), at(22, 0), QStringLiteral("篮球公园")}));
        }
        {
            m_now = at(19, 56);
            auto guide = openGuide();
            QSignalSpy alerts(&guide->alarm(), &ReminderAlarm::alert);
            guide->alarm().start();
            QCOMPARE(alerts.size(), 1);
            QCOMPARE(alerts[0][0].value<ReminderAlarm::Kind>(), ReminderAlarm::Kind::Soon);
        }
        {
            m_now = at(22, 10);
            auto guide = openGuide();
            QSignalSpy alerts(&guide->alarm(), &ReminderAlarm::alert);
            guide->alarm().start();
            QCOMPARE(alerts.size(), 1);
            QCOMPARE(alerts[0][0].value<ReminderAlarm::Kind>(), ReminderAlarm::Kind::Missed);
            QCOMPARE(alerts[0][1].value<QList<Reminder>>().first().title, QStringLiteral("篮球公园"));
        }
        auto guide = openGuide();
        QSignalSpy alerts(&guide->alarm(), &ReminderAlarm::alert);
        guide->alarm().start();
        QVERIFY(alerts.isEmpty());
        QCOMPARE(guide->reminders()->all().size(), 2); // kept for 我的提醒
    }

    // Without a guide there is no reminder: the alarm's check makes no guide file.
    void noGuideFileIsMade()
    {
        QTemporaryDir empty;
        Listings guide(Listings::Settings{empty.path(), empty.filePath(QStringLiteral("guide.sqlite")), empty.path(),
                                          [this] { return m_now; }, [] { return QDate(2026, 12, 13); }, {}});
        guide.alarm().start();
        QVERIFY(guide.alarm().started());
        QVERIFY(!QFile::exists(empty.filePath(QStringLiteral("guide.sqlite"))));
    }

    // A new edition of the guide, fetched by the updater, moves the programme: the reminder
    // follows it and says so.
    void followsAMovedProgramme()
    {
        m_dir.writeBytes(QStringLiteral("UserSettings.dat"), "[XMLTV]\r\nSOURCE1=" + m_dir.file(QStringLiteral("guide.xml")).toUtf8() + "\r\n");
        m_dir.writeBytes(QStringLiteral("guide.xml"), guideFile(true));
        auto guide = openGuide();
        guide->act(OwnAddress::of(RemindAction{QStringLiteral("cctv5.cn"), at(20, 0), QStringLiteral("足球之夜")}));
        QSignalSpy updated(&guide->updater(), &ListingsUpdater::finished);
        guide->updateNow();
        QVERIFY(updated.wait(30000));
        QVERIFY2(updated.first().at(1).toBool(), qPrintable(updated.first().first().toString()));
        const Reminder moved = guide->reminders()->all().first();
        QCOMPARE(moved.start, at(20, 30));
        QCOMPARE(moved.movedFrom, std::optional<qint64>(at(20, 0)));
        QVERIFY(page(*guide, OwnAddress::of(RemindersRequest{})).contains(QStringLiteral("时间已改，原定 12月13日 20:00")));
        // Set on the page of the new edition too.
        QVERIFY(page(*guide, OwnAddress::of(ChannelDayRequest{.channel = QStringLiteral("cctv5.cn")})).contains(QStringLiteral("已设提醒")));

        QSignalSpy alerts(&guide->alarm(), &ReminderAlarm::alert);
        guide->alarm().start();
        m_now = at(19, 55);
        guide->alarm().check();
        QVERIFY(alerts.isEmpty());
        m_now = at(20, 25);
        guide->alarm().check();
        QCOMPARE(alerts.size(), 1);
        // Once more with the same edition: nothing moves again.
        QVERIFY(guide->reminders()->followGuide(m_now).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestReminders)
#include "tst_reminders.moc"
