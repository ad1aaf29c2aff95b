/*
 * Exercises PlaylistReader on M3U and TXT playlists and on data that is not a playlist. It also
 * covers StreamAddress::refusal, looksLikePlaylist, guideAddresses and the stream and header
 * limits. The reader is given a QIODevice and a Sink: the sink's first member receives each
 * PlaylistChannel as it is read, and its second, where set, is called with the bytes consumed so
 * far and stops the read by returning false. describe flattens each channel into one " | "-joined
 * line, and readDevice collects those lines and each channel's starting line next to the Result
 * with its counts, refusals, format and encoding. TrickleDevice hands out a few bytes per read to
 * show that results do not depend on where reads end.
 */
#include "listings/playlists/PlaylistReader.h"
#include "listings/playlists/TxtPlaylistParser.h"
#include "listings/playlists/StreamAddress.h"

#include <QBuffer>
#include <QStringEncoder>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A channel as one line, only what it has, so a row of a table reads like the record.
QString describe(const PlaylistChannel &c)
{
    // The name always comes first, which is why the tests take section(" | ", 0, 0) as a channel's
    // name.
    QStringList parts{c.name};
    auto field = [&](const char *label, const QString &value) {
        // Empty attributes are skipped, so a row lists only what the channel has.
        if (!value.isEmpty())
            parts << QString::fromLatin1(label) + u'=' + value;
    };
    field("id", c.tvgId);
    field("tvg-name", c.tvgName);
    field("logo", c.logo);
    field("group", c.group);
    field("chno", c.chno);
    // Radio appears as a bare word, with no value.
    if (c.radio)
        parts << u"radio"_s;
    // Catch-up shows when enabled or when a source is set, as style,source,days:
    // "catchup=shift,,3" is the shift style with no source and three days. arg(style, source)
    // fills %1 and %2 together, and the chained arg(days) fills %3.
    if (c.catchup.isEnabled() || !c.catchup.source.isEmpty())
        parts << u"catchup=%1,%2,%3"_s.arg(c.catchup.style, c.catchup.source).arg(c.catchup.days);
    // Each stream follows as its address, then ua= and ref= when set, then each extra header as
    // "[name: value]" in order.
    for (const PlaylistStream &s : c.streams) {
        QString stream = s.address;
        if (!s.headers.userAgent.isEmpty())
            stream += u" ua="_s + s.headers.userAgent;
        if (!s.headers.referrer.isEmpty())
            stream += u" ref="_s + s.headers.referrer;
        for (const auto &[name, value] : s.headers.others)
            stream += u" [%1: %2]"_s.arg(name, value);
        parts << stream;
    }
    return parts.join(u" | "_s);
}

// Bundles the Result with the described channels and their starting lines, index for index.
struct Read
{
    PlaylistReader::Result result;
    QStringList channels;
    QList<qint64> lines; // where each channel's entry starts
};

Read readDevice(QIODevice &device)
{
    Read read;
    // Only the channel callback is given here and the progress member is left empty; cancels()
    // sets one.
    PlaylistReader::Sink sink{[&](PlaylistChannel &&c) {
                                  read.channels << describe(c);
                                  // c.line is the line where the channel's entry starts, counted
                                  // from 1, as encodings_data expects.
                                  read.lines << c.line;
                              }, {}};
    // A fresh PlaylistReader is made for each read.
    read.result = PlaylistReader().read(device, sink);
    return read;
}

Read readBytes(const QByteArray &bytes)
{
    // The buffer holds its own copy of the bytes and must be opened read-only before the reader
    // sees it.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readDevice(buffer);
}

QByteArray gbk(const QString &text)
{
    // The reader is expected to report "GB18030" for bytes made this way.
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

// Hands out a few bytes a read, so that line ends, CR LF pairs and multi-byte characters fall
// across reads.
class TrickleDevice : public QIODevice
{
public:
    // Opening Unbuffered keeps QIODevice from reading ahead, so each read the reader makes reaches
    // readData and gets at most m_step bytes.
    TrickleDevice(QByteArray bytes, qint64 step) : m_bytes(std::move(bytes)), m_step(step) { open(ReadOnly | Unbuffered); }
    // Reported sequential, so the device offers no size or seeking.
    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_pos >= m_bytes.size(); }
    qint64 readData(char *data, qint64 max) override
    {
        // Returns the smallest of what was asked, the step and what is left: with 10 bytes, step 3
        // and position 9 it returns 1, and at the end it returns 0.
        const qint64 n = std::min({max, m_step, qint64(m_bytes.size()) - m_pos});
        std::memcpy(data, m_bytes.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    // Writing fails with -1 on this read-only device.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_step;
    // The offset of the next byte to hand out; atEnd is true once it reaches the size.
    qint64 m_pos = 0;
};

} // namespace

// Playlists of both forms read into channel records: attributes, headers, groups, catch-up.
class TestPlaylistReader : public QObject
{
    Q_OBJECT
private slots:
    void entries_data();
    void entries();
    void guideAddresses_data();
    void guideAddresses();
    void refusedAddresses_data();
    void refusedAddresses();
    void encodings_data();
    void encodings();
    void longLines_data();
    void longLines();
    void notPlaylists_data();
    void notPlaylists();
    void cancels();
    void toldFromGuides_data();
    void toldFromGuides();
    void headerGuidesAlone();
    void hostileShapes_data();
    void hostileShapes();
};

void TestPlaylistReader::entries_data()
{
    QTest::addColumn<QString>("playlist");
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("channels");
    // Formats are kept as ints so the column needs no registered enum type.
    const int m3u = int(PlaylistReader::Format::M3u), txt = int(PlaylistReader::Format::Txt);

    // tvg-id, tvg-name, tvg-logo, group-title and tvg-chno fill id, tvg-name, logo, group and
    // chno, and the name is the text after the comma that ends the attributes.
    QTest::newRow("m3u: every attribute")
        << u"#EXTM3U\n#EXTINF:-1 tvg-id=\"cctv1.cn\" tvg-name=\"CCTV1\" tvg-logo=\"http://l/1.png\" group-title=\"央视\" "
           "tvg-chno=\"1\",CCTV-1 综合\nhttp://s/1.m3u8\n"_s
        << m3u << QStringList{u"CCTV-1 综合 | id=cctv1.cn | tvg-name=CCTV1 | logo=http://l/1.png | group=央视 | chno=1 | http://s/1.m3u8"_s};
    // A comma inside single or double quotes does not end the attributes. The first unquoted comma
    // does, and any later commas belong to the name.
    QTest::newRow("m3u: commas inside quotes, and in the name")
        << u"#EXTM3U\n#EXTINF:-1 tvg-name='A, B' group-title=\"新闻,资讯\",Name, with comma\nhttp://s/2\n"_s << m3u
        << QStringList{u"Name, with comma | tvg-name=A, B | group=新闻,资讯 | http://s/2"_s};
    // Bare values end at a space or a comma, radio=TRUE marks radio, and the lowercase #extinf tag
    // is still recognised.
    QTest::newRow("m3u: bare values, radio, upper-case tag")
        << u"#EXTM3U\n#extinf:0 tvg-id=abc radio=TRUE group-title=FM,Radio 1\nhttp://s/r\n"_s << m3u
        << QStringList{u"Radio 1 | id=abc | group=FM | radio | http://s/r"_s};
    QTest::newRow("m3u: no attributes, no space")
        << u"#EXTM3U\n#EXTINF:-1,Plain\nhttp://s/p\n"_s << m3u << QStringList{u"Plain | http://s/p"_s};
    // An unclosed quote stops at the comma, so tvg-id is x1 and the name is still read.
    QTest::newRow("m3u: an unclosed quote does not eat the name")
        << u"#EXTM3U\n#EXTINF:-1 group-title=\"G\" tvg-id=\"x1,Name\nhttp://s/x\n"_s << m3u
        << QStringList{u"Name | id=x1 | group=G | http://s/x"_s};
    // An empty name takes the tvg-name.
    QTest::newRow("m3u: no name, tvg-name stands in")
        << u"#EXTM3U\n#EXTINF:-1 tvg-name=\"CCTV2\",\nhttp://s/2\n"_s << m3u << QStringList{u"CCTV2 | tvg-name=CCTV2 | http://s/2"_s};
    // #EXTGRP fills the group only when group-title did not, so Y keeps its own group.
    QTest::newRow("m3u: #EXTGRP, group-title first")
        << u"#EXTM3U\n#EXTINF:-1,X\n#EXTGRP:体育\nhttp://s/x\n#EXTINF:-1 group-title=\"新闻\",Y\n#EXTGRP:体育\nhttp://s/y\n"_s
        << m3u << QStringList{u"X | group=体育 | http://s/x"_s, u"Y | group=新闻 | http://s/y"_s};
    // The #EXTVLCOPT user agent and referrer, spelt either way, apply to the next address alone,
    // so Z gets none. network-caching and #KODIPROP leave no trace.
    QTest::newRow("m3u: #EXTVLCOPT for its entry only, both spellings of referrer")
        << u"#EXTM3U\n#EXTINF:-1,X\n#EXTVLCOPT:http-user-agent=Mozilla/5.0 (X11; Linux)\n#EXTVLCOPT:http-referrer=http://ref/\n"
           "#EXTVLCOPT:network-caching=1000\n#KODIPROP:inputstream=inputstream.adaptive\nhttp://s/x\n"
           "#EXTINF:-1,Y\n#EXTVLCOPT:http-referer=http://r2/\nhttp://s/y\n#EXTINF:-1,Z\nhttp://s/z\n"_s
        << m3u
        << QStringList{u"X | http://s/x ua=Mozilla/5.0 (X11; Linux) ref=http://ref/"_s, u"Y | http://s/y ref=http://r2/"_s,
                       u"Z | http://s/z"_s};
    // After "|" the address ends and the "&"-separated pairs are URL-decoded, with "+" read as a
    // space. User-Agent and Referer there replace the #EXTVLCOPT value, a leading "!" is dropped
    // from a name, and seekable leaves no header.
    QTest::newRow("m3u: headers after |, URL-decoded, winning over #EXTVLCOPT")
        << u"#EXTM3U\n#EXTINF:-1,X\n#EXTVLCOPT:http-user-agent=Old\n"
           "http://s/x?a=1|User-Agent=My%20Agent%2F1.0&Referer=http%3A%2F%2Fr%2F&Origin=http%3A%2F%2Fo&!X-Token=a+b&seekable=0\n"_s
        << m3u << QStringList{u"X | http://s/x?a=1 ua=My Agent/1.0 ref=http://r/ [Origin: http://o] [X-Token: a b]"_s};
    // #EXTHTTP holds a JSON object; its User-Agent becomes ua and the other entries become extra
    // headers.
    QTest::newRow("m3u: #EXTHTTP headers")
        << u"#EXTM3U\n#EXTINF:-1,X\n#EXTHTTP:{\"User-Agent\":\"UA\",\"Cookie\":\"k=v\"}\nhttp://s/x\n"_s << m3u
        << QStringList{u"X | http://s/x ua=UA [Cookie: k=v]"_s};
    // The catch-up style is lowercased, from "Append" to "append", while source and days are kept
    // as written.
    QTest::newRow("m3u: catch-up attributes")
        << u"#EXTM3U\n#EXTINF:-1 catchup=\"Append\" catchup-source=\"?playseek=${(b)yyyyMMddHHmmss}-${(e)yyyyMMddHHmmss}\" "
           "catchup-days=\"7\",X\nhttp://s/x\n"_s
        << m3u << QStringList{u"X | catchup=append,?playseek=${(b)yyyyMMddHHmmss}-${(e)yyyyMMddHHmmss},7 | http://s/x"_s};
    // The header's catchup and catchup-days reach every entry. B keeps its own style and source
    // with the header's 3 days, the bare address C becomes a channel named after itself, and D's
    // empty catchup and its timeshift leave the header's values.
    QTest::newRow("m3u: catch-up from the header unless the entry says otherwise; timeshift=")
        << u"#EXTM3U x-tvg-url=\"http://e/g.xml\" catchup=\"shift\" catchup-days=\"3\"\n#EXTINF:-1,A\nhttp://s/a\n"
           "#EXTINF:-1 catchup=\"default\" catchup-source=\"http://s/b?t={utc}\",B\nhttp://s/b\nhttp://s/c\n"
           "#EXTINF:-1 catchup=\"\" timeshift=\"2\",D\nhttp://s/d\n"_s
        << m3u
        << QStringList{u"A | catchup=shift,,3 | http://s/a"_s, u"B | catchup=default,http://s/b?t={utc},3 | http://s/b"_s,
                       u"http://s/c | catchup=shift,,3 | http://s/c"_s, u"D | catchup=shift,,3 | http://s/d"_s};
    // Addresses alone, with no header, still read as M3U, each one named after itself.
    QTest::newRow("m3u: a plain list of addresses, no header")
        << u"rtsp://s/a\r\nhttp://s/b\r\n"_s << m3u << QStringList{u"rtsp://s/a | rtsp://s/a"_s, u"http://s/b | http://s/b"_s};
    // Lines may end in CR LF or a lone CR, and the last line needs no ending.
    QTest::newRow("m3u: no #EXTM3U, CR LF and lone CR line ends")
        << u"#EXTINF:-1,A\r\nhttp://s/a\r#EXTINF:-1,B\rhttp://s/b"_s << m3u
        << QStringList{u"A | http://s/a"_s, u"B | http://s/b"_s};

    // A "name,#genre#" line sets the group for the lines after it, and blank lines are skipped.
    QTest::newRow("txt: groups")
        << u"央视,#genre#\nCCTV1,http://a/1\nCCTV2,http://a/2\n\n卫视,#genre#\n湖南卫视,http://b/1\n"_s << txt
        << QStringList{u"CCTV1 | group=央视 | http://a/1"_s, u"CCTV2 | group=央视 | http://a/2"_s,
                       u"湖南卫视 | group=卫视 | http://b/1"_s};
    // "#" separates the addresses of one channel, and a "$" label after an address is dropped.
    QTest::newRow("txt: addresses joined with #, labels dropped")
        << u"央视,#genre#\nCCTV1,http://a/1$电信#http://a/2#rtsp://a/3$备用\n"_s << txt
        << QStringList{u"CCTV1 | group=央视 | http://a/1 | http://a/2 | rtsp://a/3"_s};
    // A name seen again in the same group adds its new addresses to the first channel and skips
    // ones it already has. In another group it becomes a channel of its own.
    QTest::newRow("txt: repeated lines merge within a group, not across")
        << u"央视,#genre#\nCCTV1,http://a/1\nCCTV2,http://a/2\nCCTV1,http://a/1b\nCCTV1,http://a/1\n高清,#genre#\nCCTV1,http://c/1\n"_s
        << txt
        << QStringList{u"CCTV1 | group=央视 | http://a/1 | http://a/1b"_s, u"CCTV2 | group=央视 | http://a/2"_s,
                       u"CCTV1 | group=高清 | http://c/1"_s};
    // "#" lines are comments, a full-width comma separates name from address, and "|" headers are
    // read as in M3U.
    QTest::newRow("txt: no group, full-width comma, headers after |, comments")
        << u"# 自制列表\nCCTV1，http://a/1|User-Agent=UA%201\nCCTV2,http://a/2\n"_s << txt
        << QStringList{u"CCTV1 | http://a/1 ua=UA 1"_s, u"CCTV2 | http://a/2"_s};
}

void TestPlaylistReader::entries()
{
    QFETCH(QString, playlist);
    QFETCH(int, format);
    QFETCH(QStringList, channels);
    const Read read = readBytes(playlist.toUtf8());
    QVERIFY2(read.result.ok, qPrintable(read.result.error));
    QCOMPARE(int(read.result.format), format);
    QCOMPARE(read.channels, channels);
    // The result's channel count must equal the channels delivered to the sink.
    QCOMPARE(read.result.channels, channels.size());
    QCOMPARE(read.result.refused, 0);
}

void TestPlaylistReader::guideAddresses_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<int>("refused");
    // x-tvg-url holds several addresses separated by commas.
    QTest::newRow("x-tvg-url, two with a comma")
        << u"#EXTM3U x-tvg-url=\"http://e/1.xml.gz,https://e/2.xml\""_s << QStringList{u"http://e/1.xml.gz"_s, u"https://e/2.xml"_s} << 0;
    QTest::newRow("url-tvg") << u"#EXTM3U url-tvg=\"http://e/1.xml\""_s << QStringList{u"http://e/1.xml"_s} << 0;
    // Both attribute names are read, each entry is trimmed, and a repeated address is kept once,
    // in first-seen order.
    QTest::newRow("both names, spaces, each once")
        << u"#EXTM3U x-tvg-url=\"http://e/1.xml\" url-tvg=\" http://e/2.xml , http://e/1.xml\""_s
        << QStringList{u"http://e/1.xml"_s, u"http://e/2.xml"_s} << 0;
    // A further #EXTM3U line adds to the list instead of replacing it.
    QTest::newRow("a second header line adds")
        << u"#EXTM3U x-tvg-url=\"http://e/1.xml\"\n#EXTM3U x-tvg-url=\"http://e/3.xml\""_s
        << QStringList{u"http://e/1.xml"_s, u"http://e/3.xml"_s} << 0;
    // The file, own-scheme and rtsp addresses are each counted as refused, 3 here, and the http
    // one alone is offered.
    QTest::newRow("nothing local or strange is offered")
        << u"#EXTM3U x-tvg-url=\"file:///etc/passwd,http://e/1.xml,orvinta:now,rtsp://e/x\""_s
        << QStringList{u"http://e/1.xml"_s} << 3;
}

void TestPlaylistReader::guideAddresses()
{
    QFETCH(QString, header);
    QFETCH(QStringList, addresses);
    QFETCH(int, refused);
    // One entry follows the header so the data reads as a playlist with a channel.
    const Read read = readBytes((header + u"\n#EXTINF:-1,A\nhttp://s/a\n"_s).toUtf8());
    QVERIFY(read.result.ok);
    QCOMPARE(read.result.guideAddresses, addresses);
    QCOMPARE(read.result.refused, refused);
    QCOMPARE(read.channels.size(), 1);
}

void TestPlaylistReader::refusedAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("reason"); // part of it; empty: a stream
    // Rows with an empty reason are streams the check must accept, upper-case HTTPS and a udp
    // address with "@" among them.
    for (const char16_t *good : {u"http://s/a.m3u8", u"HTTPS://s/a", u"rtsp://s:554/a", u"rtmp://s/live/a", u"rtmps://s/a",
                                 u"rtp://239.0.0.1:5000", u"udp://@239.0.0.1:1234", u"mms://s/a", u"mmsh://s/a"})
        QTest::newRow(qPrintable(QString::fromUtf16(good))) << QString::fromUtf16(good) << QString();
    QTest::newRow("file") << u"file:///etc/passwd"_s << u"file:"_s;
    QTest::newRow("data") << u"data:video/mp4;base64,AAAA"_s << u"data:"_s;
    QTest::newRow("javascript") << u"javascript:alert(1)"_s << u"javascript:"_s;
    QTest::newRow("own scheme") << u"orvinta:now"_s << u"本程序"_s;
    QTest::newRow("own scheme, upper-case") << u"ORVINTA:channel?id=x"_s << u"本程序"_s;
    QTest::newRow("ftp") << u"ftp://s/a.ts"_s << u"不是流媒体协议"_s;
    QTest::newRow("smb") << u"smb://s/share/a.ts"_s << u"不是流媒体协议"_s;
    QTest::newRow("relative") << u"live/1.m3u8"_s << u"没有协议名"_s;
    QTest::newRow("absolute path") << u"/srv/a.ts"_s << u"没有协议名"_s;
    QTest::newRow("schemeless") << u"//s/a.ts"_s << u"没有协议名"_s;
    QTest::newRow("an option") << u"--script=/tmp/x.lua"_s << u"没有协议名"_s;
    // "C:" reads as a scheme C, so a drive path is refused as not a streaming protocol, not as
    // lacking one.
    QTest::newRow("a drive letter") << u"C:\\tv\\a.ts"_s << u"不是流媒体协议"_s;
    QTest::newRow("no host") << u"http:///etc/passwd"_s << u"没有主机"_s;
    // "http:" with nothing after it has no host.
    QTest::newRow("scheme alone") << u"http:"_s << u"没有主机"_s;
    QTest::newRow("a control character") << u"http://s/a\u0007b"_s << u"控制字符"_s;
    // U+202E, which reverses the text after it, counts as a control character.
    QTest::newRow("text turned around") << u"http://s/\u202egnp.exe"_s << u"控制字符"_s;
}

void TestPlaylistReader::refusedAddresses()
{
    QFETCH(QString, address);
    QFETCH(QString, reason);
    // An empty refusal means the address was accepted; otherwise the refusal must contain the
    // row's reason.
    QCOMPARE(StreamAddress::refusal(address).isEmpty(), reason.isEmpty());
    QVERIFY2(StreamAddress::refusal(address).contains(reason), qPrintable(StreamAddress::refusal(address)));

    // In a playlist of either form: counted with its line, the rest read on.
    const QString m3u = u"#EXTM3U\n#EXTINF:-1,Bad\n%1\n#EXTINF:-1,Good\nhttp://s/good\n"_s.arg(address);
    const QString txt = u"组,#genre#\nBad,%1\nGood,http://s/good\n"_s.arg(address);
    for (const QString &playlist : {m3u, txt}) {
        const Read read = readBytes(playlist.toUtf8());
        QVERIFY(read.result.ok);
        // An accepted address gives two channels and no refusal.
        if (reason.isEmpty()) {
            QCOMPARE(read.result.refused, 0);
            QCOMPARE(read.result.channels, 2);
            continue;
        }
        QCOMPARE(read.result.channels, 1);
        QVERIFY(read.channels.first().startsWith(u"Good"_s));
        QCOMPARE(read.result.refused, 1);
        // The refusal carries the line of the address: 3 in the M3U, 2 in the TXT.
        QCOMPARE(read.result.refusals.first().line, playlist == m3u ? 3 : 2);
        QVERIFY2(read.result.refusals.first().reason.contains(reason), qPrintable(read.result.refusals.first().text()));
    }
}

void TestPlaylistReader::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<qint64>("lastLine"); // where the last channel's entry starts
    const QString txt = u"央视频道,#genre#\r\nCCTV1 综合,http://a/1\r\n湖南卫视,http://b/1\r\n"_s;
    const QStringList txtNames{u"CCTV1 综合"_s, u"湖南卫视"_s};
    QTest::newRow("UTF-8") << txt.toUtf8() << u"UTF-8"_s << txtNames << qint64(3);
    QTest::newRow("UTF-8 with a byte-order mark, M3U")
        << QByteArray("\xef\xbb\xbf") + u"#EXTM3U\n#EXTINF:-1,凤凰中文\nhttp://s/1\n"_s.toUtf8() << u"UTF-8"_s
        << QStringList{u"凤凰中文"_s} << qint64(2);
    QTest::newRow("GBK") << gbk(txt) << u"GB18030"_s << txtNames << qint64(3);
    // A UTF-16 byte-order mark followed by the text's UTF-16 code units.
    QTest::newRow("UTF-16 with a byte-order mark")
        << QByteArray("\xff\xfe") + QByteArray(reinterpret_cast<const char *>(txt.utf16()), txt.size() * 2) << u"UTF-16"_s
        << txtNames << qint64(3);

    // The first Chinese letters far into the file, one of them across the reader's 64 KiB chunks.
    QByteArray head = "#EXTM3U\n";
    QStringList names;
    // Whole ASCII entries are added until fewer than 100 bytes remain before 64 KiB.
    for (int i = 0; head.size() < 65536 - 100; ++i) {
        head += "#EXTINF:-1,Channel " + QByteArray::number(i) + "\nhttp://s/" + QByteArray::number(i) + "\n";
        names << u"Channel %1"_s.arg(i);
    }
    for (bool asGbk : {false, true}) {
        QByteArray bytes = head;
        const QByteArray name = asGbk ? gbk(u"中央电视台"_s) : u"中央电视台"_s.toUtf8();
        // sizeof counts the literal's terminating NUL, giving 12, so the newline padding brings
        // the size to 65535 - 11. The 11-character "#EXTINF:-1," then ends just before offset
        // 65535, and the name's first multi-byte character starts on the last byte of the first 64
        // KiB and runs into the next chunk.
        bytes += QByteArray(65535 - bytes.size() - int(sizeof "#EXTINF:-1,") + 1, '\n');
        bytes += "#EXTINF:-1," + name + "\nhttp://s/cn\n";
        QCOMPARE(bytes.indexOf(name), 65535);
        // Each padding newline adds a line, so the last entry's line is the number of newlines
        // before the name plus one.
        QTest::newRow(asGbk ? "GBK after 64 KiB of ASCII" : "UTF-8 after 64 KiB of ASCII")
            << bytes << (asGbk ? u"GB18030"_s : u"UTF-8"_s) << (QStringList(names) << u"中央电视台"_s)
            << qint64(bytes.left(65535).count('\n') + 1);
    }
}

void TestPlaylistReader::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QStringList, names);
    QFETCH(qint64, lastLine);
    // Whole, and a few bytes a read: the same channels on the same lines.
    QList<qint64> lines;
    // Steps of 1 MiB (the whole data in one read), 3 and 7 bytes.
    for (qint64 step : {qint64(1) << 20, qint64(3), qint64(7)}) {
        TrickleDevice device(bytes, step);
        const Read read = readDevice(device);
        QVERIFY2(read.result.ok, qPrintable(read.result.error));
        QCOMPARE(read.result.encoding, encoding);
        QStringList got;
        // Only each channel's name is compared.
        for (const QString &channel : read.channels)
            got << channel.section(u" | "_s, 0, 0);
        QCOMPARE(got, names);
        QCOMPARE(read.result.refused, 0);
        QCOMPARE(read.lines.last(), lastLine);
        // The first run's lines become the reference the other two runs must match.
        if (lines.isEmpty())
            lines = read.lines;
        QCOMPARE(read.lines, lines);
    }
}

void TestPlaylistReader::longLines_data()
{
    QTest::addColumn<int>("length");
    // A name one byte over LineLimit, and a name of 300 KiB.
    QTest::newRow("just over the limit") << int(PlaylistReader::LineLimit) + 1;
    QTest::newRow("across several reads") << 300 * 1024;
}

void TestPlaylistReader::longLines()
{
    QFETCH(int, length);
    // With the 11-byte "#EXTINF:-1," prefix, either name makes the line exceed LineLimit.
    const QByteArray longName = "#EXTINF:-1," + QByteArray(length, 'x') + "\nhttp://s/long\n";
    // This line is exactly LineLimit bytes without its newline: 11 for the prefix plus LineLimit -
    // 11 letters.
    const QByteArray limitName = "#EXTINF:-1," + QByteArray(PlaylistReader::LineLimit - 11, 'y') + "\nhttp://s/limit\n";
    const QByteArray bytes = "#EXTM3U\n" + longName + limitName + "#EXTINF:-1,After\nhttp://s/after\n";
    const Read read = readBytes(bytes);
    QVERIFY(read.result.ok);
    // The long line is skipped and counted; its address is read as an entry of its own, the line at
    // the limit is kept, and the lines after it keep their numbers.
    QCOMPARE(read.result.refused, 1);
    QCOMPARE(read.result.refusals.first().line, 2);
    QVERIFY(read.result.refusals.first().reason.contains(u"64 KiB"_s));
    QCOMPARE(read.channels.size(), 3);
    // With its #EXTINF line gone, the address stands alone and is named after itself.
    QCOMPARE(read.channels[0], u"http://s/long | http://s/long"_s);
    // The line at the limit keeps all LineLimit - 11 of its letters as the name.
    QCOMPARE(read.channels[1].section(u" | "_s, 0, 0).size(), PlaylistReader::LineLimit - 11);
    QCOMPARE(read.channels[2], u"After | http://s/after"_s);
}

void TestPlaylistReader::notPlaylists_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    // XML, HTML, JSON and plain prose are not playlists, even where an address follows.
    QTest::newRow("an XMLTV guide") << QByteArray("<?xml version=\"1.0\"?>\n<tv></tv>\n") << u"不是播放列表"_s;
    QTest::newRow("a web page") << QByteArray("\n<!DOCTYPE html><html></html>") << u"不是播放列表"_s;
    QTest::newRow("JSON") << QByteArray("{\"channels\":[]}") << u"不是播放列表"_s;
    QTest::newRow("plain text") << QByteArray("hello world\nhttp://s/a\n") << u"不是播放列表"_s;
    // No bytes at all, or only blank lines and comments, give the empty error instead.
    QTest::newRow("empty") << QByteArray() << u"空"_s;
    QTest::newRow("blank lines and comments") << QByteArray("\n\n# nothing\n") << u"空"_s;
}

void TestPlaylistReader::notPlaylists()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const Read read = readBytes(bytes);
    QVERIFY(!read.result.ok);
    QVERIFY2(read.result.error.contains(error), qPrintable(read.result.error));
    // A failed read delivers no channel.
    QVERIFY(read.channels.isEmpty());
}

void TestPlaylistReader::cancels()
{
    // 20000 entries, so the reader reports progress more than once.
    QByteArray bytes = "#EXTM3U\n";
    for (int i = 0; i < 20000; ++i)
        bytes += "#EXTINF:-1,C" + QByteArray::number(i) + "\nhttp://s/" + QByteArray::number(i) + "\n";
    // The buffer reads bytes in place, so bytes must outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QList<qint64> progress;
    int channels = 0;
    // The size is checked after each append, so the first progress call returns true (1 < 2) and
    // the second returns false (2 < 2).
    PlaylistReader::Sink sink{[&](PlaylistChannel &&) { ++channels; }, [&](qint64 consumed) {
                                  progress << consumed;
                                  return progress.size() < 2;
                              }};
    const PlaylistReader::Result result = PlaylistReader().read(buffer, sink);
    // A cancelled read is not ok.
    QVERIFY(!result.ok);
    QCOMPARE(progress.size(), 2);
    // Both reports come before the end of the data and grow from one to the next, and some but not
    // all channels were delivered before the stop.
    QVERIFY(progress[0] < progress[1] && progress[1] < bytes.size());
    QVERIFY(channels > 0 && channels < 20000);
}

// A source is a guide or a playlist by its first bytes, whatever its name.
void TestPlaylistReader::toldFromGuides_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("playlist");
    QTest::newRow("M3U header") << QByteArray("#EXTM3U x-tvg-url=\"http://e/g.xml\"\n#EXTINF:-1,A\n") << true;
    // A byte-order mark before #EXTINF does not hide an M3U without a header.
    QTest::newRow("M3U without header, byte-order mark") << QByteArray("\xef\xbb\xbf#EXTINF:-1,A\nhttp://s/a\n") << true;
    QTest::newRow("TXT group") << QByteArray("央视,#genre#\nCCTV1,http://s/1\n") << true;
    QTest::newRow("TXT in GBK") << QByteArray(QStringEncoder("GB18030").encode(u"卫视频道,#genre#\n湖南卫视,http://s/h\n"_s)) << true;
    // A leading blank line does not stop TXT lines from being recognised.
    QTest::newRow("TXT lines alone") << QByteArray("\nCCTV1,http://s/1\n") << true;
    QTest::newRow("XMLTV") << QByteArray("<?xml version=\"1.0\"?>\n<tv>") << false;
    // A <tv> element is taken for a guide even without an XML declaration.
    QTest::newRow("XMLTV without declaration") << QByteArray("<tv generator-info-name=\"x\">\n") << false;
    // The length 12 keeps the bytes after the embedded NUL. The gzip magic bytes at the start mean
    // no playlist, whatever follows them.
    QTest::newRow("gzip") << QByteArray("\x1f\x8b\x08\x00#EXTM3U\n", 12) << false;
    QTest::newRow("a web page") << QByteArray("<!DOCTYPE html>\n") << false;
    // An empty head is not a playlist.
    QTest::newRow("nothing yet") << QByteArray() << false;
}

void TestPlaylistReader::toldFromGuides()
{
    QFETCH(QByteArray, head);
    QFETCH(bool, playlist);
    QCOMPARE(PlaylistReader::looksLikePlaylist(head), playlist);
}

// The guides a playlist names are read from its header without reading it all.
void TestPlaylistReader::headerGuidesAlone()
{
    // url-tvg names two guides, one of them gzipped, and 5000 entries follow the header.
    QByteArray bytes = "#EXTM3U url-tvg=\"http://e/a.xml,http://e/b.xml.gz\"\n";
    for (int i = 0; i < 5000; ++i)
        bytes += "#EXTINF:-1,C" + QByteArray::number(i) + "\nhttp://s/" + QByteArray::number(i) + "\n";
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QCOMPARE(PlaylistReader::guideAddresses(buffer), (QStringList{u"http://e/a.xml"_s, u"http://e/b.xml.gz"_s}));
    // The position short of the end shows the header was read without the rest.
    QVERIFY(buffer.pos() < bytes.size());
}


// Shapes a hostile or careless list takes: each read whole, with what it holds bounded and the
// excess counted as refused (not kept, so that neither memory nor time grows with its square).
void TestPlaylistReader::hostileShapes_data()
{
    QTest::addColumn<QByteArray>("playlist");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("streamsOfFirst"); // addresses of the first channel read
    QTest::addColumn<int>("refused");
    QTest::addColumn<QString>("reason"); // of the first refusal
    // Each of the three TXT cases has 20000 lines.
    const int lines = 20000;
    // All three TXT lists use one group: many addresses under one name, one address repeated, and
    // a new name on each line.
    QByteArray oneNameManyAddresses = "组,#genre#\n", oneNameOneAddress = "组,#genre#\n", oneGroupAll = "组,#genre#\n";
    for (int i = 0; i < lines; ++i) {
        oneNameManyAddresses += "A,http://x/" + QByteArray::number(i) + "\n";
        oneNameOneAddress += "A,http://x/1\n";
        oneGroupAll += "C" + QByteArray::number(i) + ",http://x/" + QByteArray::number(i) + "\n";
    }
    const int limit = int(TxtPlaylistParser::StreamLimit);
    // One channel keeps StreamLimit addresses, and each address beyond that counts as a refusal.
    QTest::newRow("TXT, one name, every line another address")
        << oneNameManyAddresses << 1 << limit << lines - limit << u"地址超过"_s;
    // A repeated address is merged, not refused.
    QTest::newRow("TXT, one name, one address repeated") << oneNameOneAddress << 1 << 1 << 0 << QString();
    // Many channels in one group meet no limit here.
    QTest::newRow("TXT, one group of everything") << oneGroupAll << lines << 1 << 0 << QString();

    // Headers piled up before one address, far past what any stream needs.
    QByteArray piled = "#EXTM3U\n#EXTINF:-1,Piled\n";
    // 300 #EXTHTTP lines of about 60000 bytes each, each under the line limit, piled before one
    // address. Of the two entries one channel is delivered and one refusal is counted.
    for (int i = 0; i < 300; ++i)
        piled += "#EXTHTTP:{\"X-" + QByteArray::number(i) + "\":\"" + QByteArray(60000, 'v') + "\"}\n";
    piled += "http://x/piled\n#EXTINF:-1,Next\nhttp://x/next\n";
    QTest::newRow("M3U, headers piled up") << piled << 1 << 1 << 1 << u"请求头太"_s;
    QByteArray many = "#EXTM3U\n#EXTINF:-1,Many\n#EXTHTTP:{";
    // i runs from 0 through MaxOthers, giving MaxOthers + 1 headers, one over the limit.
    for (int i = 0; i <= StreamHeaders::MaxOthers; ++i)
        many += (i ? "," : "") + QByteArray("\"X-") + QByteArray::number(i) + "\":\"1\"";
    many += "}\nhttp://x/many\n#EXTINF:-1,Next\nhttp://x/next\n";
    QTest::newRow("M3U, one header too many") << many << 1 << 1 << 1 << u"请求头太多"_s;
    // A user agent of MaxBytes + 1 bytes, one byte over the limit.
    QTest::newRow("TXT, headers after the bar too long")
        << "组,#genre#\nA,http://x/a|User-Agent=" + QByteArray(StreamHeaders::MaxBytes + 1, 'u') + "\nB,http://x/b\n"
        << 1 << 1 << 1 << u"请求头太长"_s;
}

void TestPlaylistReader::hostileShapes()
{
    QFETCH(QByteArray, playlist);
    QFETCH(int, channels);
    QFETCH(int, streamsOfFirst);
    QFETCH(int, refused);
    QFETCH(QString, reason);
    QBuffer buffer;
    buffer.setData(playlist);
    buffer.open(QIODevice::ReadOnly);
    // firstStreams stays -1 if no channel arrives.
    int read = 0, firstStreams = -1;
    PlaylistReader::Sink sink{[&](PlaylistChannel &&c) {
                                  // read++ == 0 holds only for the first channel delivered.
                                  if (read++ == 0)
                                      firstStreams = int(c.streams.size());
                              }, {}};
    const PlaylistReader::Result result = PlaylistReader().read(buffer, sink);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(read, channels);
    QCOMPARE(firstStreams, streamsOfFirst);
    QCOMPARE(result.refused, refused);
    // The reason is checked only where a refusal is expected.
    if (refused)
        QVERIFY2(result.refusals.first().reason.contains(reason), qPrintable(result.refusals.first().text()));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestPlaylistReader)
#include "tst_playlist_reader.moc"
