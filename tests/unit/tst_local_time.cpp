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

    // Qt's own local time, over two days around changes in zones with summer time, half and
    // three-quarter hour offsets, and before 1970.
    void agreesWithQt_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("around");
        QTest::newRow("Beijing") << QByteArray("Asia/Shanghai") << QDateTime(QDate(2026, 12, 13), QTime(0, 0), Qt::UTC);
        QTest::newRow("New York, spring") << QByteArray("America/New_York") << QDateTime(QDate(2026, 3, 8), QTime(7, 0), Qt::UTC);
        QTest::newRow("London, autumn") << QByteArray("Europe/London") << QDateTime(QDate(2026, 10, 25), QTime(1, 0), Qt::UTC);
        QTest::newRow("Lord Howe, half an hour") << QByteArray("Australia/Lord_Howe") << QDateTime(QDate(2026, 4, 5), QTime(15, 0), Qt::UTC);
        QTest::newRow("Kathmandu") << QByteArray("Asia/Kathmandu") << QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
        QTest::newRow("before 1970") << QByteArray("Asia/Kolkata") << QDateTime(QDate(1969, 12, 31), QTime(20, 0), Qt::UTC);
    }
    void agreesWithQt()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, around);
        qputenv("TZ", zone);
        QStringList wrong;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            // Every seven minutes, so that no quarter hour is met at its start only.
            for (qint64 t = around.toSecsSinceEpoch() - 86400; t < around.toSecsSinceEpoch() + 86400; t += 7 * 60 + 1) {
                const QString expected = QDateTime::fromSecsSinceEpoch(t).toString(u"HH:mm");
                if (localclock::clockOf(t) != expected)
                    wrong << QString::number(t) + u' ' + localclock::clockOf(t) + u" != "_s + expected;
            }
        }));
        thread->start();
        QVERIFY(thread->wait(20000));
        QCOMPARE(wrong, QStringList());
    }
    void cleanupTestCase() { qunsetenv("TZ"); }
};

QTEST_GUILESS_MAIN(TestLocalTime)
#include "tst_local_time.moc"
