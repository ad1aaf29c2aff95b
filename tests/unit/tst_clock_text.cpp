// The pages' HH:mm agrees with Qt's own local time in zones with summer time, half and
// three-quarter hour offsets, across their changes and before 1970.
#include "listings/pages/ClockText.h"

#include <QDateTime>
#include <QTest>

class TestClockText : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { qunsetenv("TZ"); }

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
        // Every seven minutes over a day either side, so that no quarter hour is met at its start only.
        for (qint64 t = around.toSecsSinceEpoch() - 86400; t < around.toSecsSinceEpoch() + 86400; t += 7 * 60 + 1)
            QCOMPARE(clockText(t), QDateTime::fromSecsSinceEpoch(t).toString(u"HH:mm"));
    }
};

QTEST_GUILESS_MAIN(TestClockText)
#include "tst_clock_text.moc"
