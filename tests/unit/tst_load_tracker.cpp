// Busy, NavigateComplete2 and the address shown, from the events an engine reports, without an engine.
#include "web/LoadTracker.h"

#include <QtTest>

namespace {
// An ordinary page; the crash-while-idle row expects the shown address to stay at it after the
// engine has moved to about:blank.
const QString Shown = QStringLiteral("http://a.cn/guide.html");
const QString Slow = QStringLiteral("http://a.cn/slow.html");
const QString Other = QStringLiteral("http://a.cn/second.html");
// Differs from Shown only by its fragment, so its rows end on "address changed" rather than on
// started and finished, and they expect complete only when the engine's address really reached it.
const QString Fragment = QStringLiteral("http://a.cn/guide.html#later");
// The address of the rows where the engine puts up a failure page at no address and then sits at
// about:blank; those rows expect this address, not about:blank, as the one shown.
const QString Blocked = QStringLiteral("http://a.cn:1/");
} // namespace

// Each data row drives a fresh tracker with the fake engine state below, so no row sees what
// another left behind.
class TestLoadTracker : public QObject
{
    Q_OBJECT
private slots:
    void reportsWhatTheProgramSees_data();
    void reportsWhatTheProgramSees();
};

// Each row is a sequence of events as an engine reports them, written one a step:
//   navigate URL | stop                         the program's calls
//   started | finished | address changed        the engine's events
//   given up | failed | failed at no address URL
//   crashed
//   loads | rests                               the engine starts or stops loading (and says so)
//   at URL                                      the engine's address becomes URL (said with the next event)
// and what the program saw: busy and idle (busyChanged), complete (NavigateComplete2), stop (the
// engine told to stop), and the address shown at the end.
void TestLoadTracker::reportsWhatTheProgramSees_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<QString>("shownAfter"); // the address a page at another stands for

    const QString navigateSlow = QStringLiteral("navigate ") + Slow;
    QTest::newRow("load") << QStringList{"navigate " + Shown, "loads", "at " + Shown, "started", "rests", "finished"}
                          << QStringList{"busy", "idle", "complete"} << "";
    // The failure page's own load after the failed one adds nothing: the program sees one busy and
    // idle pair and one complete for the whole navigation.
    QTest::newRow("failed load and its failure page")
        << QStringList{"navigate " + Shown, "loads", "started", "failed", "rests", "finished",
                       "loads", "started", "rests", "finished"}
        << QStringList{"busy", "idle", "complete"} << "";
    QTest::newRow("blocked port: failure page at no address")
        << QStringList{"navigate " + Blocked, "loads", "started", "rests", "failed at no address " + Blocked,
                       "finished", "at about:blank", "loads", "started", "rests", "finished"}
        << QStringList{"busy", "idle", "complete"} << Blocked;
    // A load the program stopped ends idle with no complete.
    QTest::newRow("stopped")
        << QStringList{navigateSlow, "loads", "started", "stop", "given up", "rests", "finished"}
        << QStringList{"busy", "idle"} << "";
    QTest::newRow("stopped before the engine started")
        << QStringList{navigateSlow, "stop", "loads", "rests"} << QStringList{"busy", "idle"} << "";
    // The engine starts after the program said stop, so the tracker goes busy again, tells the
    // engine to stop, and goes idle when it rests.
    QTest::newRow("stopped before the engine started, which starts anyway")
        << QStringList{navigateSlow, "loads", "stop", "started", "given up", "rests", "finished"}
        << QStringList{"busy", "idle", "busy", "stop", "idle"} << "";
    // The first load's given up and finished belong to the load that replaced it, so only one
    // busy, idle and complete are seen, for Other.
    QTest::newRow("superseded while loading")
        << QStringList{navigateSlow, "loads", "started", "navigate " + Other, "given up", "finished",
                       "at " + Other, "started", "rests", "finished"}
        << QStringList{"busy", "idle", "complete"} << "";
    // The engine's address is still the old page while the replaced load winds down; that stretch
    // shows as part of the one busy period.
    QTest::newRow("superseded before it started")
        << QStringList{navigateSlow, "loads", "navigate " + Other, "at " + Shown, "rests", "loads", "at " + Other,
                       "started", "rests", "finished"}
        << QStringList{"busy", "idle", "complete"} << "";
    QTest::newRow("ignored response")
        << QStringList{navigateSlow, "loads", "started", "given up", "rests", "finished"}
        << QStringList{"busy", "idle"} << "";
    QTest::newRow("fragment the program asks for")
        << QStringList{"navigate " + Fragment, "loads", "at " + Fragment, "address changed", "rests"}
        << QStringList{"busy", "idle", "complete"} << "";
    QTest::newRow("fragment that did not come")
        << QStringList{"navigate " + Fragment, "loads", "rests"} << QStringList{"busy", "idle"} << "";
    // With no navigation and no loading, an address change alone gives complete without any busy.
    QTest::newRow("page's script changes its address") << QStringList{"at " + Other, "address changed"}
                                                       << QStringList{"complete"} << "";
    QTest::newRow("address changed within the page while it loads")
        << QStringList{"loads", "at " + Other, "address changed", "rests"}
        << QStringList{"busy", "idle", "complete"} << "";
    QTest::newRow("a load's own address changes (redirects)")
        << QStringList{"navigate " + Shown, "loads", "started", "at " + Other, "address changed", "rests", "finished"}
        << QStringList{"busy", "idle", "complete"} << "";
    // The reload of about:blank after the crash is not shown to the program, and the shown address
    // stays at the page that crashed.
    QTest::newRow("crash while idle")
        << QStringList{"at " + Shown, "crashed", "at about:blank", "loads", "started", "address changed", "rests",
                       "finished"}
        << QStringList{} << Shown;
    // A crash mid-load ends the busy period without a complete, and the shown address stays at the
    // page that was loading.
    QTest::newRow("crash during a load")
        << QStringList{navigateSlow, "loads", "at " + Slow, "started", "crashed", "rests", "at about:blank",
                       "loads", "started", "rests", "finished"}
        << QStringList{"busy", "idle"} << Slow;
    QTest::newRow("crash of a failure page keeps the address it stands for")
        << QStringList{"navigate " + Blocked, "started", "failed at no address " + Blocked, "finished",
                       "at about:blank", "started", "finished", "crashed"}
        << QStringList{"busy", "idle", "complete"} << Blocked;
    // After the second navigation the shown address is the engine's again, so shownAfter is empty.
    QTest::newRow("a new navigation forgets the address a failure page stood for")
        << QStringList{"navigate " + Blocked, "started", "failed at no address " + Blocked, "finished",
                       "at about:blank", "started", "finished", "navigate " + Shown, "at " + Shown, "started",
                       "finished"}
        << QStringList{"busy", "idle", "complete", "busy", "idle", "complete"} << "";
    // Stop while idle neither changes busy nor tells the engine to stop.
    QTest::newRow("stop with nothing to stop") << QStringList{"stop"} << QStringList{} << "";
}

void TestLoadTracker::reportsWhatTheProgramSees()
{
    QFETCH(QStringList, events);
    QFETCH(QStringList, seen);
    QFETCH(QString, shownAfter);

    // The fake engine's state, which the tracker reads through the two lambdas; "loads", "rests"
    // and "at" events change it.
    bool loading = false;
    QUrl address;
    LoadTracker tracker({[&] { return loading; }, [&] { return address; }});
    QStringList saw;
    connect(&tracker, &LoadTracker::busyChanged, this, [&](bool busy) { saw << (busy ? "busy" : "idle"); });
    connect(&tracker, &LoadTracker::completed, this, [&] { saw << QStringLiteral("complete"); });
    connect(&tracker, &LoadTracker::engineMustStop, this, [&] { saw << QStringLiteral("stop"); });

    for (const QString &event : events) {
        // The last space-separated word: the URL for navigate, at and failed at no address; for
        // events without an argument it is the event itself and goes unused.
        const QString argument = event.section(u' ', -1);
        if (event.startsWith(u"navigate "))
            tracker.navigate(QUrl(argument));
        else if (event == u"stop")
            tracker.stop();
        else if (event == u"started")
            tracker.started();
        else if (event == u"finished")
            tracker.finished();
        else if (event == u"address changed")
            tracker.addressChanged();
        else if (event == u"given up")
            tracker.failed(LoadTracker::Failure::GivenUp);
        else if (event == u"failed")
            tracker.failed(LoadTracker::Failure::FailurePage);
        else if (event.startsWith(u"failed at no address "))
            tracker.failed(LoadTracker::Failure::FailurePageAtNoAddress, argument);
        else if (event == u"crashed")
            tracker.crashed();
        else if (event == u"loads" || event == u"rests") {
            // The state is set before loadingChanged so that the tracker, reading it back through
            // the lambda, sees the new value; "at" only sets the address, which the tracker learns
            // with the next event.
            loading = event == u"loads";
            tracker.loadingChanged();
        } else if (event.startsWith(u"at "))
            address = QUrl(argument);
        else
            QFAIL(qPrintable(QStringLiteral("unknown event: ") + event));
        QCoreApplication::processEvents(); // what the tracker put off to the engine's next turn
    }
    // The whole sequence of signals must match the row in order, including repeats such as a
    // second busy.
    QCOMPARE(saw, seen);
    // Every row must end with the tracker idle, whatever the engine did last.
    QVERIFY(!tracker.busy());
    // Empty unless a failure page or a crash left the tracker showing an address other than the
    // engine's.
    QCOMPARE(tracker.shownAddress(), shownAfter);
}

// QCoreApplication without a GUI is enough; processEvents above needs an application object to
// deliver what the tracker queued.
QTEST_GUILESS_MAIN(TestLoadTracker)
#include "tst_load_tracker.moc"
