// The browser window tied to the XMLTV guide: the 节目单 menu opens the guide's pages, a click on
// 提醒我 is carried out and told in the status bar, 现在播出 waits for its first programme to end,
// and a new guide reloads a guide page on view.
#include "browser/BrowserWindow.h"
#include "browser/PlayerDialog.h"
#include "browser/PlayerSetting.h"
#include "listings/Listings.h"
#include "listings/pages/OwnAddress.h"
#include "listings/store/ListingsStore.h"
#include "listings/updating/ListingsImport.h"
#include "support/FakeServices.h"
#include "support/TempProgramDir.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QMenu>
#include <QTimeZone>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
const QTimeZone Beijing("Asia/Shanghai");

qint64 at(int hour, int minute)
{
    return QDateTime(QDate(2026, 12, 13), QTime(hour, minute), Beijing).toSecsSinceEpoch();
}

// 足球 on air until 11:00, 篮球 after it.
const QByteArray Guide = R"(<?xml version="1.0" encoding="UTF-8"?>
<tv><channel id="cctv5.cn"><display-name>CCTV-5</display-name></channel>
<programme start="20261213100000 +0800" stop="20261213110000 +0800" channel="cctv5.cn"><title>足球</title></programme>
<programme start="20261213110000 +0800" stop="20261213120000 +0800" channel="cctv5.cn"><title>篮球</title></programme>
</tv>
)";

// A loaded browser window over fakes, with a guide in its program directory at 10:30.
struct Fixture
{
    Fixture()
    {
        {
            ListingsStore store(dir.file(u"guide.sqlite"_s));
            QBuffer file;
            file.setData(Guide);
            file.open(QIODevice::ReadOnly);
            ListingsStore::Source source;
            source.address = u"test"_s;
            if (!store.open() || !importListings(file, store, source, now).ok)
                qFatal("the test's guide was not imported");
        }
        fakes.clock.time = QDateTime::fromSecsSinceEpoch(now);
        listings = std::make_unique<Listings>(Listings::Settings{dir.path(), dir.file(u"guide.sqlite"_s), dir.path(),
                                                                 [this] { return now; },
                                                                 [] { return QDate(2026, 12, 13); }, {}});
        services.listings = listings.get();
        browser = std::make_unique<BrowserWindow>(services);
        browser->load();
        view = fakes.webViews.first();
        view->calls.clear();
    }
    QString panel1() const { return browser->findChild<QLabel *>(u"Panel1"_s)->text(); }

    TempProgramDir dir;
    FakeServiceSet fakes;
    AppServices services = fakes.services(dir.path());
    qint64 now = at(10, 30);
    std::unique_ptr<Listings> listings;
    std::unique_ptr<BrowserWindow> browser;
    FakeWebView *view = nullptr;
};
} // namespace

class TestListingsMenu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }

    void menuOpensTheGuidesPages_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QString>("opened");
        QTest::newRow("现在播出") << u"现在播出"_s << std::optional<QString>() << u"orvinta:now"_s;
        QTest::newRow("全部频道") << u"全部频道"_s << std::optional<QString>() << u"orvinta:channels"_s;
        QTest::newRow("我的提醒") << u"我的提醒"_s << std::optional<QString>() << u"orvinta:reminders"_s;
        QTest::newRow("搜索节目…") << u"搜索节目…"_s << std::optional<QString>(u" 足 球+ "_s)
                                  << u"orvinta:search?q=%E8%B6%B3%20%E7%90%83%2B"_s;
        QTest::newRow("搜索节目…, nothing typed") << u"搜索节目…"_s << std::optional<QString>(u" "_s) << QString();
    }
    void menuOpensTheGuidesPages()
    {
        QFETCH(QString, item);
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, opened);
        Fixture f;
        f.view->navigations.clear();
        if (answer)
            f.fakes.dialogs.answers << *answer;
        QMenu *menu = f.browser->findChild<QMenu *>(u"节目单"_s);
        QVERIFY(menu);
        menu->findChild<QAction *>(item)->trigger();
        QCOMPARE(f.view->navigations, opened.isEmpty() ? QStringList() : QStringList{opened});
    }

    // Only the actions' addresses are the program's to carry out, and the page is shown again.
    void aClickIsCarriedOutAndTold_data()
    {
        QTest::addColumn<QUrl>("action");
        QTest::addColumn<QString>("told");
        QTest::newRow("set") << OwnAddress::of(RemindAction{u"cctv5.cn"_s, at(11, 0), u"篮球"_s}) << u"已设提醒："_s;
        QTest::newRow("on air") << OwnAddress::of(RemindAction{u"cctv5.cn"_s, at(10, 0), u"足球"_s}) << u"这个节目已经开始了。"_s;
        QTest::newRow("forged") << QUrl(u"orvinta:remind?channel=cctv5.cn&title=x"_s) << u"无法设提醒：地址不完整。"_s;
    }
    void aClickIsCarriedOutAndTold()
    {
        QFETCH(QUrl, action);
        QFETCH(QString, told);
        Fixture f;
        QVERIFY(f.view->isOwnAction(action));
        QVERIFY(!f.view->isOwnAction(OwnAddress::of(NowRequest{})));
        emit f.view->ownActionRequested(action);
        QVERIFY2(f.panel1().startsWith(told), qPrintable(f.panel1()));
        QCOMPARE(f.view->calls, QStringList{u"Refresh"_s});
        // The news stays a while over the page's title.
        f.browser->refreshStatus();
        QVERIFY(f.panel1().startsWith(told));
        f.fakes.clock.time = f.fakes.clock.time.addSecs(16);
        f.browser->refreshStatus();
        QCOMPARE(f.panel1(), f.view->LocationName());
    }

    // The page runs no script: the window reloads it a second after the first programme on it ends.
    void nowPageReloadsWhenItsProgrammeEnds()
    {
        Fixture f;
        auto *timer = f.browser->findChild<QTimer *>(u"NowPageTimer"_s);
        QVERIFY(timer);
        f.view->complete(u"orvinta:now"_s);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), (at(11, 0) - at(10, 30) + 1) * 1000);
        QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
        QCOMPARE(f.view->calls, QStringList{u"Refresh"_s});
        f.view->complete(u"orvinta:channels"_s);
        QVERIFY(!timer->isActive());
    }

    // A new guide shows at once on a guide page, and leaves a web page alone.
    void aNewGuideReloadsAGuidePage_data()
    {
        QTest::addColumn<QString>("onView");
        QTest::addColumn<bool>("imported");
        QTest::addColumn<bool>("reloaded");
        QTest::newRow("guide page, new guide") << u"orvinta:channel?id=cctv5.cn"_s << true << true;
        QTest::newRow("guide page, unchanged") << u"orvinta:channel?id=cctv5.cn"_s << false << false;
        QTest::newRow("web page, new guide") << u"http://tv.example.cn/"_s << true << false;
    }
    void aNewGuideReloadsAGuidePage()
    {
        QFETCH(QString, onView);
        QFETCH(bool, imported);
        QFETCH(bool, reloaded);
        Fixture f;
        f.view->url = onView;
        emit f.listings->updater().finished(u"节目单已更新：1 个频道，2 个节目"_s, imported);
        QCOMPARE(f.panel1(), u"节目单已更新：1 个频道，2 个节目"_s);
        QCOMPARE(f.view->calls.contains(u"Refresh"_s), reloaded);
    }

    // 播放器… ends the menu and keeps its choice beside the user's other settings.
    void thePlayerIsChosenFromTheMenu()
    {
        Fixture f;
        QMenu *menu = f.browser->findChild<QMenu *>(u"节目单"_s);
        QVERIFY(menu);
        QCOMPARE(menu->actions().last()->objectName(), u"播放器…"_s);
        bool seen = false;
        QTimer::singleShot(0, [&seen] {
            auto *dialog = qobject_cast<PlayerDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return; // fails below, and no dialog waits
            seen = dialog->chooseProgram(u"/opt/播放/play"_s);
            dialog->accept();
        });
        menu->actions().last()->trigger();
        QVERIFY(seen);
        QCOMPARE(PlayerSetting(f.dir.path()).program(), u"/opt/播放/play"_s);
    }
};

QTEST_MAIN(TestListingsMenu)
#include "tst_listings_menu.moc"
