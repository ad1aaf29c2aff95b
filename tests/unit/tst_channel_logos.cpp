// Channel logos: every unsafe address or body refused, a logo fetched once and served from the
// cache as the program's own PNG, the cache's cap and its memory of failures, and the pages'
// channel names with and without a logo.
#include "listings/Listings.h"
#include "listings/logos/ChannelLogos.h"
#include "listings/logos/LogoCache.h"
#include "listings/logos/LogoFetcher.h"
#include "listings/logos/LogoImage.h"
#include "listings/logos/PublicAddress.h"
#include "listings/pages/OwnAddress.h"
#include "listings/store/ListingsStore.h"
#include "listings/updating/ListingsImport.h"
#include "support/ImportedGuide.h"
#include "support/PageServer.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Encodes a solid-colour picture of the given size in the given image format, to serve as a real
// logo body.
QByteArray encoded(const QSize &size, const char *format)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The CRC-32 that PNG chunks carry, computed bit by bit, so a rewritten header still passes a
// decoder's check.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A small, whole PNG whose header claims another size: what a decoder would allocate for.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    // A real 16×16 PNG, so everything except the size fields stays valid.
    QByteArray png = encoded(QSize(16, 16), "PNG");
    // Writes the value big-endian, as PNG stores its integers.
    auto put = [&](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = char(value >> (24 - 8 * i));
    };
    // After the 8-byte signature and the 4-byte chunk length, "IHDR" sits at 12, the width at 16
    // and the height at 20; the chunk's CRC follows its 13 data bytes at 29.
    put(16, width);
    put(20, height);
    put(29, crc32(png.mid(12, 17))); // "IHDR" and its 13 bytes
    return png;
}

// A 302 with no body that closes the connection, so each hop is a request of its own.
QByteArray redirectTo(const QByteArray &location)
{
    return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// The logos a page shows: "alt|src".
QStringList logosOf(const QString &html)
{
    // Relies on the attribute order class, src, alt; captures src first and alt second, and they
    // are printed swapped.
    static const QRegularExpression img(uR"re(<img class="logo" src="([^"]*)" alt="([^"]*)")re"_s);
    QStringList found;
    for (const QRegularExpressionMatch &m : img.globalMatch(html))
        found << m.captured(2) + u'|' + m.captured(1);
    return found;
}

// Three channels: a logo cached, one not fetched yet, none. Quoted with ' alone, as moc reads a
// raw string's " as the end of a string.
const QByteArray Guide = R"(<?xml version='1.0' encoding='UTF-8'?>
<tv>
<channel id='with'><display-name>频道&quot;一&quot;&lt;b&gt;</display-name><icon src='https://logos.example.cn/a&amp;b.png'/></channel>
<channel id='later'><display-name>频道二</display-name><icon src='http://127.0.0.1:1/later.png'/></channel>
<channel id='none'><display-name>频道三</display-name></channel>
<programme start='20261213100000 +0800' stop='20261213110000 +0800' channel='with'><title>甲</title></programme>
<programme start='20261213100000 +0800' stop='20261213110000 +0800' channel='later'><title>乙</title></programme>
<programme start='20261213100000 +0800' stop='20261213110000 +0800' channel='none'><title>丙</title></programme>
</tv>
)";

} // namespace

class TestChannelLogos : public QObject
{
    Q_OBJECT

private:
    // Serves a set response for each path and records every path asked for. It is shared by all
    // tests, so counts are taken as differences.
    PageServer m_server;
    QTemporaryDir m_dir;
    // A fixed clock handed to every cache, so failure ages are exact.
    qint64 m_now = 1797166800;

    QString address(const char *path) const { return m_server.url(path); }
    // The guide that names the test's logos comes from the same host, the test's server.
    QString origin() const { return m_server.url("/guide.xml"); }

private slots:
    // Sets TZ so that the guide's +0800 times fall on the local day the pages are asked for.
    void initTestCase()
    {
        qputenv("TZ", "Asia/Shanghai");
        QVERIFY(m_dir.isValid());
        // A 2:1 picture, larger than a logo is shown, so the served copy is scaled down.
        m_server.setResponse("/logo.png", PageServer::ok("image/png", encoded(QSize(300, 150), "PNG")));
        m_server.setResponse("/moved", redirectTo("/logo.png"));
        // A real picture on disk: only the refusal keeps it from being read.
        QFile local(m_dir.filePath(u"local.png"_s));
        QVERIFY(local.open(QIODevice::WriteOnly) && local.write(encoded(QSize(8, 8), "PNG")) > 0);
        local.close();
        // The redirect targets real files or data, so the fetcher's refusal is all that keeps them
        // from being read.
        m_server.setResponse("/to-file", redirectTo(QUrl::fromLocalFile(local.fileName()).toEncoded()));
        m_server.setResponse("/to-data", redirectTo("data:image/png;base64," + encoded(QSize(8, 8), "PNG").toBase64()));
        m_server.setResponse("/to-own", redirectTo("orvinta:now"));
        // Redirects to itself without end, to reach the redirect limit.
        m_server.setResponse("/loop", redirectTo("/loop"));
        // The same server under the name localhost, a different host name from the one the guide
        // came from.
        m_server.setResponse("/to-localhost", redirectTo("http://localhost:" + QByteArray::number(QUrl(address("/")).port()) + "/logo.png"));
        // A valid PNG start followed by MaxBody more bytes, so only the size limit can refuse it.
        const QByteArray large = encoded(QSize(8, 8), "PNG") + QByteArray(LogoFetcher::MaxBody, 'x');
        m_server.setResponse("/large", PageServer::ok("image/png", large));
        // No length given: the body is cut off as it comes.
        m_server.setResponse("/large-unsaid", "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n" + large);
        // Bodies labelled image/png that are not pictures; the declared type alone must not be
        // trusted.
        m_server.setResponse("/text", PageServer::ok("image/png", "just some words"));
        m_server.setResponse("/html", PageServer::ok("image/png", "<html><body><img src=x onerror=alert(1)></body></html>"));
        m_server.setResponse("/script.svg",
                             PageServer::ok("image/svg+xml", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\">"
                                                             "<script>alert(1)</script><rect width=\"64\" height=\"64\"/></svg>"));
        // The header claims 50000×50000 while the body stays tiny.
        m_server.setResponse("/bomb.png", PageServer::ok("image/png", pngClaiming(50000, 50000)));
        // One side one pixel over the limit, the other small.
        m_server.setResponse("/tall.png", PageServer::ok("image/png", pngClaiming(16, LogoImage::MaxSourceSide + 1)));
        m_server.setResponse("/missing", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }

    void refused_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("why"); // empty: the network's own words
        const QString png = QString::fromLatin1(encoded(QSize(8, 8), "PNG").toBase64());
        QTest::newRow("file") << QUrl::fromLocalFile(m_dir.filePath(u"local.png"_s)).toString() << u"不是网址"_s;
        QTest::newRow("data, a real picture") << u"data:image/png;base64,"_s + png << u"不是网址"_s;
        // The program's own logo address, with an id of 64 letters.
        QTest::newRow("the program's scheme") << QString::fromUtf8(OwnAddress::of(LogoRequest{QString(64, u'a')}).toEncoded()) << u"不是网址"_s;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << u"不是网址"_s;
        QTest::newRow("ftp") << u"ftp://127.0.0.1/logo.png"_s << u"不是网址"_s;
        // Inserts credentials into the server's own address.
        QTest::newRow("a user and password") << QString(address("/logo.png")).replace(u"//"_s, u"//user:pw@"_s) << u"不是网址"_s;
        QTest::newRow("redirect to file") << address("/to-file") << u"转向了不许可的地址"_s;
        QTest::newRow("redirect to data") << address("/to-data") << u"转向了不许可的地址"_s;
        QTest::newRow("redirect to the program's scheme") << address("/to-own") << u"转向了不许可的地址"_s;
        QTest::newRow("redirects without end") << address("/loop") << u"转向太多"_s;
        QTest::newRow("too large") << address("/large") << u"图片太大"_s;
        QTest::newRow("too large, no length said") << address("/large-unsaid") << u"图片太大"_s;
        QTest::newRow("not a picture") << address("/text") << u"不是图片"_s;
        QTest::newRow("HTML said to be PNG") << address("/html") << u"不是图片"_s;
        QTest::newRow("SVG with a script") << address("/script.svg") << u"不是图片"_s;
        QTest::newRow("decompression bomb") << address("/bomb.png") << u"图片太大"_s;
        QTest::newRow("one side too long") << address("/tall.png") << u"图片太大"_s;
        QTest::newRow("not found") << address("/missing") << QString();
    }
    // Each refused address gives exactly one failed signal, naming the address and, where given,
    // the reason, and never a fetched signal.
    void refused()
    {
        QFETCH(QString, address);
        QFETCH(QString, why);
        LogoFetcher fetcher;
        QSignalSpy failed(&fetcher, &LogoFetcher::failed);
        QSignalSpy fetched(&fetcher, &LogoFetcher::fetched);
        // The origin is the test server's guide, so the server's own host is not refused as
        // private here.
        fetcher.fetch(address, origin());
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), address);
        if (!why.isEmpty())
            QCOMPARE(failed.first().at(1).toString(), why);
        QCOMPARE(fetched.size(), 0);
        // The first request plus one for each redirect followed; the row runs once, so the running
        // count is exact.
        if (qstrcmp(QTest::currentDataTag(), "redirects without end") == 0)
            QCOMPARE(m_server.paths().count(u"/loop"_s), 1 + LogoFetcher::MaxRedirects);

        // Nothing reaches the cache, and a failure is not asked for again for a day.
        QTemporaryDir cacheDir;
        // A fresh cache folder, so only this row's outcome can be in it.
        ChannelLogos logos(cacheDir.path(), [this] { return m_now; });
        QSignalSpy settled(&logos, &ChannelLogos::settled);
        // Nothing is cached yet, so the answer is empty while a fetch may start in the background.
        QVERIFY(logos.logoOfAddress(address, origin()).isEmpty());
        // Addresses the fetcher rejects outright start no fetch, so nothing settles and no failure
        // is recorded.
        if (LogoFetcher::fetchable(QUrl(address))) {
            QTRY_COMPARE(settled.size(), 1);
            QCOMPARE(settled.first().at(1).toBool(), false);
            // A second cache on the same folder, 23 hours on, still sees the failure, so it is
            // kept on disk.
            QVERIFY(LogoCache(cacheDir.path(), [this] { return m_now + 23 * 3600; }).failedRecently(LogoCache::idOf(address)));
        }
        // Asking again after the failure still gives nothing.
        QVERIFY(logos.logoOfAddress(address, origin()).isEmpty());
        QVERIFY(QDir(cacheDir.path()).entryList({u"*.png"_s}, QDir::Files).isEmpty());
    }

    // Fetched once, whatever asks for it meanwhile; kept under a hash of its address; served as
    // the program's own PNG, no larger than a logo is shown.
    void fetchedOnceAndServed()
    {
        // Goes through one redirect to /logo.png.
        const QString moved = address("/moved");
        const qsizetype before = m_server.paths().count(u"/moved"_s);
        ChannelLogos logos(m_dir.filePath(u"served"_s), [this] { return m_now; });
        QSignalSpy settled(&logos, &ChannelLogos::settled);
        // Two asks before the fetch ends must cause one request, not two.
        QVERIFY(logos.logoOfAddress(moved, origin()).isEmpty());
        QVERIFY(logos.logoOfAddress(moved, origin()).isEmpty());
        QTRY_COMPARE(settled.size(), 1);
        QCOMPARE(settled.first().at(1).toBool(), true);
        // Once settled, the same ask answers with the cache id at once.
        const QString id = logos.logoOfAddress(moved, origin());
        QCOMPARE(id, LogoCache::idOf(moved));
        QCOMPARE(m_server.paths().count(u"/moved"_s), before + 1);
        QCOMPARE(QDir(m_dir.filePath(u"served"_s)).entryList(QDir::Files), QStringList{id + u".png"_s});

        // png() answers with the stored bytes for the id.
        const std::optional<QByteArray> png = logos.png(id);
        QVERIFY(png);
        QVERIFY(png->startsWith("\x89PNG\r\n\x1a\n"));
        // The 300×150 source scaled to MaxSide wide, keeping 2:1.
        QCOMPARE(QImage::fromData(*png).size(), QSize(LogoImage::MaxSide, LogoImage::MaxSide / 2));
        // The next start finds it in the folder, without fetching.
        ChannelLogos again(m_dir.filePath(u"served"_s), [this] { return m_now; });
        // Without an origin, which is enough here because the logo is already in the folder.
        QCOMPARE(again.logoOfAddress(moved), id);
    }

    // After an import every channel's logo is fetched, without a page asking for it.
    void aNewGuideFetchesItsLogos()
    {
        // Two addresses that differ only in the query, so each is cached under its own id.
        const QString first = address("/logo.png?channel=a"), second = address("/logo.png?channel=b");
        // Escaped because the addresses contain "&", which XML requires as &amp;.
        const QByteArray guide = QStringLiteral("<tv><channel id='a'><display-name>甲台</display-name><icon src='%1'/></channel>"
                                                "<channel id='b'><display-name>乙台</display-name><icon src='%2'/></channel>"
                                                "<channel id='c'><display-name>丙台</display-name></channel></tv>")
                                     .arg(first.toHtmlEscaped(), second.toHtmlEscaped())
                                     .toUtf8();
        QTemporaryDir dir;
        const std::unique_ptr<ListingsStore> store = storeOf(dir.filePath(u"guide.sqlite"_s), guide, m_now);
        QVERIFY(store);
        ChannelLogos logos(dir.filePath(u"logos"_s), [this] { return m_now; });
        QSignalSpy settled(&logos, &ChannelLogos::settled);
        // Starts fetches for both channels with an icon; channel c has none, so two settles are
        // expected.
        logos.guideChanged(*store);
        QTRY_COMPARE(settled.size(), 2);
        QCOMPARE(logos.logoOf(*store, u"a"_s), LogoCache::idOf(first));
        QCOMPARE(logos.logoOf(*store, u"b"_s), LogoCache::idOf(second));
        QVERIFY(logos.logoOf(*store, u"c"_s).isEmpty());
    }

    void failuresAreRememberedForADay_data()
    {
        QTest::addColumn<qint64>("later");
        QTest::addColumn<bool>("remembered");
        // A day is remembered strictly less than 24 hours: at exactly a day it is forgotten. A
        // clock set back also forgets, rather than keeping the failure longer.
        QTest::newRow("an hour later") << qint64(3600) << true;
        QTest::newRow("a day later") << qint64(24 * 3600) << false;
        QTest::newRow("the clock set back") << qint64(-3600) << false;
    }
    void failuresAreRememberedForADay()
    {
        QFETCH(qint64, later);
        QFETCH(bool, remembered);
        QTemporaryDir dir;
        const QString id = LogoCache::idOf(u"http://example.cn/logo.png"_s);
        // This cache records the failure and is then dropped; only the folder carries it on.
        LogoCache(dir.path(), [this] { return m_now; }).putFailure(id);
        // Kept in the folder, for the next start too; past its day, forgotten there as well.
        QCOMPARE(LogoCache(dir.path(), [&] { return m_now + later; }).failedRecently(id), remembered);
        // The record left in the folder is removed once the failure is no longer remembered.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), remembered ? 1 : 0);
    }

    // However many logos fail, the folder holds one small file of them, the newest remembered;
    // the one-file-a-failure markers of earlier versions are read and removed.
    void failuresStayBounded()
    {
        QTemporaryDir dir;
        const QString old = LogoCache::idOf(u"http://example.cn/old.png"_s);
        // A marker in the old one-file-a-failure form: <id>.failed holding the time of the
        // failure.
        QFile marker(dir.filePath(old + u".failed"_s));
        QVERIFY(marker.open(QIODevice::WriteOnly) && marker.write(QByteArray::number(m_now)) > 0);
        marker.close();
        qint64 now = m_now;
        {
            LogoCache cache(dir.path(), [&now] { return now; });
            // The old marker is still honoured when the cache opens.
            QVERIFY(cache.failedRecently(old));
            // Three times the limit of failures, one a second, so the oldest ones must be dropped.
            for (int i = 0; i < 3 * LogoCache::MaxFailures; ++i, ++now)
                cache.putFailure(LogoCache::idOf(u"http://example.cn/%1.png"_s.arg(i)));
            QVERIFY(cache.failedRecently(LogoCache::idOf(u"http://example.cn/%1.png"_s.arg(3 * LogoCache::MaxFailures - 1))));
        }
        // After the cache closes, the old marker is gone and one log holds every failure.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"failed.log"_s});
        // Allows about 80 bytes a failure; the log has already been trimmed below the full count.
        QVERIFY(QFileInfo(dir.filePath(u"failed.log"_s)).size() < 3 * LogoCache::MaxFailures * 80);
        // Reopening trims the log to MaxFailures entries: the newest stays and the first is
        // forgotten.
        LogoCache again(dir.path(), [&now] { return now; });
        QVERIFY(again.failedRecently(LogoCache::idOf(u"http://example.cn/%1.png"_s.arg(3 * LogoCache::MaxFailures - 1))));
        QVERIFY(!again.failedRecently(LogoCache::idOf(u"http://example.cn/0.png"_s)));
        QVERIFY(QFileInfo(dir.filePath(u"failed.log"_s)).size() <= LogoCache::MaxFailures * 80);
    }

    // A logo on this machine, its link or a private network, in any spelling and after any
    // redirect, is never asked for, unless the guide naming it came from that host or a file.
    void privateAddressesAreNotFetched_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<bool>("fetched");
        // The server's port, reused so the other spellings reach the same server if not refused.
        const QString port = QString::number(QUrl(address("/")).port());
        // A guide from another host, so a local address it names must not be fetched.
        const QString web = u"https://guide.example.cn/guide.xml"_s;
        QTest::newRow("loopback") << address("/logo.png?private=1") << web << false;
        QTest::newRow("localhost") << u"http://localhost:%1/logo.png?private=2"_s.arg(port) << web << false;
        // The same loopback address spelled as one hex number, as one decimal number and as
        // IPv4-mapped IPv6.
        QTest::newRow("hex") << u"http://0x7f000001:%1/logo.png?private=3"_s.arg(port) << web << false;
        QTest::newRow("one number") << u"http://2130706433:%1/logo.png?private=4"_s.arg(port) << web << false;
        QTest::newRow("IPv4-mapped IPv6") << u"http://[::ffff:127.0.0.1]:%1/logo.png?private=5"_s.arg(port) << web << false;
        QTest::newRow("IPv6 loopback") << u"http://[::1]:%1/logo.png?private=6"_s.arg(port) << web << false;
        QTest::newRow("link-local metadata") << u"http://169.254.169.254/latest/meta-data"_s << web << false;
        QTest::newRow("private network") << u"http://192.168.1.1/logo.png"_s << web << false;
        // The first hop is allowed because the guide came from that host, but the redirect names
        // another local host and is refused.
        QTest::newRow("a redirect to another local name")
            << address("/to-localhost") << address("/guide.xml") << false;
        QTest::newRow("named by a guide from that host") << address("/logo.png?private=7") << address("/guide.xml") << true;
        // A guide read from a local file may name local logos.
        QTest::newRow("named by a file of the user's") << address("/logo.png?private=8") << u"/home/user/list.m3u"_s << true;
    }
    void privateAddressesAreNotFetched()
    {
        QFETCH(QString, address);
        QFETCH(QString, origin);
        QFETCH(bool, fetched);
        const qsizetype before = m_server.paths().size();
        LogoFetcher fetcher;
        QSignalSpy failed(&fetcher, &LogoFetcher::failed);
        QSignalSpy done(&fetcher, &LogoFetcher::fetched);
        fetcher.fetch(address, origin);
        // Waits for either outcome; the longer timeout covers rows whose addresses get no answer.
        QTRY_COMPARE_WITH_TIMEOUT(failed.size() + done.size(), 1, 20000);
        QCOMPARE(done.size(), fetched ? 1 : 0);
        // Refused before any connection: the server heard nothing (the redirect's first hop aside).
        const bool redirect = QByteArray(QTest::currentDataTag()).contains("redirect");
        // Fetched rows and the redirect row each reach the server once; the others are refused
        // before connecting.
        QCOMPARE(m_server.paths().size() - before, fetched ? 1 : redirect ? 1 : 0);
        if (!fetched && !redirect)
            QVERIFY2(failed.first().at(1).toString() == u"地址指向本机或局域网"_s, qPrintable(failed.first().at(1).toString()));
    }

    void publicAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("isPublic");
        // Unspecified, private, shared, loopback, link-local, multicast and broadcast addresses,
        // including loopback and private ones inside IPv6 forms, are not public.
        for (const char *a : {"0.0.0.0", "10.1.2.3", "100.64.0.1", "127.0.0.1", "169.254.169.254", "172.16.0.1", "172.31.255.255",
                              "192.168.0.1", "224.0.0.1", "255.255.255.255", "::", "::1", "::ffff:127.0.0.1", "::ffff:10.0.0.1",
                              "fe80::1", "fc00::1", "fd12::1", "ff02::1", "64:ff9b::7f00:1"})
            QTest::newRow(a) << QString::fromLatin1(a) << false;
        // Addresses just outside the private ranges, and a public IPv4 address in mapped IPv6
        // form, are public.
        for (const char *a : {"1.1.1.1", "8.8.8.8", "172.32.0.1", "100.128.0.1", "223.5.5.5", "2001:4860::8888", "::ffff:8.8.8.8"})
            QTest::newRow(a) << QString::fromLatin1(a) << true;
    }
    void publicAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, isPublic);
        QCOMPARE(publicaddress::isPublic(QHostAddress(address)), isPublic);
    }

    // The oldest logos leave the cache once it is over its cap; a logo fetched again is new.
    void theCacheKeepsToItsCap()
    {
        QTemporaryDir dir;
        const QByteArray png(1000, 'p');
        // A cap of three logos' worth of bytes.
        LogoCache cache(dir.path(), [this] { return m_now; }, 3 * png.size());
        const QString a = LogoCache::idOf(u"a"_s), b = LogoCache::idOf(u"b"_s), c = LogoCache::idOf(u"c"_s),
                      d = LogoCache::idOf(u"d"_s), e = LogoCache::idOf(u"e"_s);
        // The fourth put pushes out the oldest, a, from both the cache and the folder.
        for (const QString &id : {a, b, c, d})
            QVERIFY(cache.put(id, png));
        QVERIFY(!cache.has(a));
        QVERIFY(!QFile::exists(dir.filePath(a + u".png"_s)));
        // Putting b again makes it the newest, so e then pushes out c, now the oldest, instead.
        QVERIFY(cache.put(b, png));
        QVERIFY(cache.put(e, png));
        QCOMPARE(QList<bool>({cache.has(b), cache.has(c), cache.has(d), cache.has(e)}), QList<bool>({true, false, true, true}));
        QCOMPARE(cache.size(), 3 * png.size());
        // A new cache on the folder works out the same size from the files.
        QCOMPARE(LogoCache(dir.path(), [this] { return m_now; }).size(), 3 * png.size());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);
    }

    // The pages show a cached logo beside the channel's name, through the program's scheme, with
    // the name as its text; a channel without one, or whose logo is not fetched yet, its name alone.
    void pagesShowTheLogoBesideTheName_data()
    {
        QTest::addColumn<QUrl>("page");
        const QDate day(2026, 12, 13);
        // Each of the pages that lists channel names, plus a channel's day page for each kind of
        // channel.
        QTest::newRow("grid") << OwnAddress::of(GridRequest{.day = day});
        QTest::newRow("all channels") << OwnAddress::of(AllChannelsRequest{});
        QTest::newRow("now") << OwnAddress::of(NowRequest{});
        QTest::newRow("my channels") << OwnAddress::of(MyChannelsRequest{});
        QTest::newRow("a channel's day") << OwnAddress::of(ChannelDayRequest{.channel = u"with"_s, .day = day});
        QTest::newRow("a channel's day, no logo yet") << OwnAddress::of(ChannelDayRequest{.channel = u"later"_s, .day = day});
        QTest::newRow("a channel's day, no icon") << OwnAddress::of(ChannelDayRequest{.channel = u"none"_s, .day = day});
    }
    void pagesShowTheLogoBesideTheName()
    {
        QFETCH(QUrl, page);
        const QString icon = u"https://logos.example.cn/a&b.png"_s;
        QTemporaryDir dir;
        // 10:30 on the guide's day, during every channel's programme.
        const qint64 now = QDateTime(QDate(2026, 12, 13), QTime(10, 30)).toSecsSinceEpoch();
        QVERIFY(storeOf(dir.filePath(u"guide.sqlite"_s), Guide, now));
        const QString id = LogoCache::idOf(icon);
        const QByteArray png = encoded(QSize(32, 24), "PNG");
        // Put into the logos folder under the cache folder that Listings is given, as if fetched
        // earlier.
        QVERIFY(LogoCache(dir.filePath(u"cache/logos"_s), [now] { return now; }).put(id, png));
        Listings listings(Listings::Settings{dir.path(), dir.filePath(u"guide.sqlite"_s), dir.filePath(u"cache"_s),
                                             [now] { return now; }, [] { return QDate(2026, 12, 13); }, {}});
        // All three channels are made favourites so the "my channels" page lists them.
        for (const char *channel : {"with", "later", "none"})
            QVERIFY(!listings.act(OwnAddress::of(FavouriteAction{QString::fromLatin1(channel), true})).isEmpty());

        const QString html = QString::fromUtf8(listings.page(page));
        // Only rows whose tag contains "no " expect no logo.
        const bool shows = !QByteArray(QTest::currentDataTag()).contains("no ");
        // The alt text is the guide's name, HTML-escaped again, and the src is the program's logo
        // address for the cache id.
        const QString logo = u"频道&quot;一&quot;&lt;b&gt;|orvinta:logo?id="_s + id;
        QCOMPARE(logosOf(html), shows ? QStringList{logo} : QStringList());
        // The logo is the only picture on the page, and a page with no logo has none.
        QCOMPARE(html.count(u"<img"_s), shows ? 1 : 0);

        // What the logo's address answers: the cached PNG, and nothing for any other id.
        const OwnReply served = listings.reply(OwnAddress::of(LogoRequest{id}));
        QCOMPARE(served.type, QByteArray("image/png"));
        QCOMPARE(served.body, png);
        // The "later" channel's logo is not in the cache, so its id gets an empty body.
        QVERIFY(listings.reply(OwnAddress::of(LogoRequest{LogoCache::idOf(u"http://127.0.0.1:1/later.png"_s)})).body.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestChannelLogos)
#include "tst_channel_logos.moc"
