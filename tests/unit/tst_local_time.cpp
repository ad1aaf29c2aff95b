// The pages' clock and date: the zone's offset is kept per quarter hour, so the moments on both
// sides of a change of offset (whole hours and half hours) must still read as the zone gives them.
#include "listings/pages/LocalTime.h"

#include <QDateTime>
#include <QTest>
#include <QThread>

#include <memory>

using namespace Qt::StringLiterals;

class TestLocalTime : public QObject
{
    Q_OBJECT

private slots:
    void clockAcrossChanges_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("utc");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("dayAndClock");
        QTest::newRow("Berlin before spring") << "Europe/Berlin"_ba << u"2026-03-29T00:59:59Z"_s << u"01:59"_s << u"3月29日 01:59"_s;
        QTest::newRow("Berlin after spring") << "Europe/Berlin"_ba << u"2026-03-29T01:00:00Z"_s << u"03:00"_s << u"3月29日 03:00"_s;
        QTest::newRow("Berlin before autumn") << "Europe/Berlin"_ba << u"2026-10-25T00:59:00Z"_s << u"02:59"_s << u"10月25日 02:59"_s;
        QTest::newRow("Berlin after autumn") << "Europe/Berlin"_ba << u"2026-10-25T01:00:00Z"_s << u"02:00"_s << u"10月25日 02:00"_s;
        // A change on the half hour in UTC, inside a quarter's neighbour.
        QTest::newRow("St John's before") << "America/St_Johns"_ba << u"2026-03-08T05:29:59Z"_s << u"01:59"_s << u"3月8日 01:59"_s;
        QTest::newRow("St John's after") << "America/St_Johns"_ba << u"2026-03-08T05:30:00Z"_s << u"03:00"_s << u"3月8日 03:00"_s;
        QTest::newRow("Shanghai midnight") << "Asia/Shanghai"_ba << u"2026-12-12T16:00:00Z"_s << u"00:00"_s << u"12月13日 00:00"_s;
        QTest::newRow("before 1970") << "Asia/Shanghai"_ba << u"1969-12-31T15:59:00Z"_s << u"23:59"_s << u"12月31日 23:59"_s;
    }
    void clockAcrossChanges()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, utc);
        QFETCH(QString, clock);
        QFETCH(QString, dayAndClock);
        // Each zone in a thread of its own: the kept offsets are the thread's.
        QString gotClock, gotDay;
        QDate gotDate;
        const qint64 at = QDateTime::fromString(utc, Qt::ISODate).toSecsSinceEpoch();
        qputenv("TZ", zone);
        std::unique_ptr<QThread> thread(QThread::create([&] {
            // A neighbouring moment first, so that the quarter is looked up from it.
            localclock::clockOf(at - 600);
            gotClock = localclock::clockOf(at);
            gotDay = localclock::dayAndClockOf(at);
            gotDate = localclock::dateOf(at);
        }));
        thread->start();
        QVERIFY(thread->wait(10000));
        QCOMPARE(gotClock, clock);
        QCOMPARE(gotDay, dayAndClock);
        QCOMPARE(gotDate, QDateTime::fromSecsSinceEpoch(at).date());
    }
};

QTEST_GUILESS_MAIN(TestLocalTime)
#include "tst_local_time.moc"
