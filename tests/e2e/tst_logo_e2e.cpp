// A channel's logo on a guide page in the real web engine: the picture comes through the
// program's own scheme under the pages' content policy, and a picture from the web does not load.
#include "listings/logos/LogoCache.h"
#include "listings/pages/ChannelLogo.h"
#include "listings/pages/OwnAddress.h"
#include "listings/pages/PageParts.h"
#include "web/WebView.h"
#include "support/EngineTestMain.h"
#include "support/PageServer.h"

#include <QBuffer>
#include <QImage>
#include <QScreen>
#include <QtTest>

namespace {
const QColor Red(220, 20, 20);
const QColor Blue(20, 20, 220);
const QString LogoId = LogoCache::idOf(QStringLiteral("https://logos.example.cn/cctv1.png"));

QByteArray png(const QColor &colour)
{
    QImage image(QSize(32, 24), QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

PageServer *server = nullptr;

// The guide's page shell with a channel's logo from the scheme and, beside it, one from the web.
OwnReply answer(const QUrl &url)
{
    const std::optional<OwnRequest> request = OwnAddress::parse(url);
    if (request && std::holds_alternative<LogoRequest>(*request))
        return OwnReply(std::get<LogoRequest>(*request).id == LogoId ? png(Red) : QByteArray(), "image/png");
    const QString logo = pagepart::withLogo([](const QString &) { return LogoId; }, QStringLiteral("cctv1"),
                                            QStringLiteral("CCTV-1"), QStringLiteral("CCTV-1"));
    const QString web = QStringLiteral("<img src=\"%1\" width=\"32\" height=\"24\">").arg(server->url("/blue.png"));
    return pagepart::page(QStringLiteral("台标"), QStringLiteral("<p>%1</p><p>%2</p>").arg(logo, web)).toUtf8();
}

// How many pixels of the screen are this colour, give or take a little.
int pixelsOf(const QColor &colour)
{
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    int count = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            const QColor c = screen.pixelColor(x, y);
            count += std::abs(c.red() - colour.red()) < 12 && std::abs(c.green() - colour.green()) < 12
                && std::abs(c.blue() - colour.blue()) < 12;
        }
    return count;
}
} // namespace

class TestLogoEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() == u"offscreen")
            QSKIP("needs an X display (scripts/run-tests.sh provides one)");
        server = &m_server;
        m_server.setResponse("/blue.png", PageServer::ok("image/png", png(Blue)));
    }

    void theLogoShowsAndTheWebsPictureDoesNot()
    {
        QWidget window;
        window.resize(400, 300);
        WebView *web = webengine::create(&window);
        web->widget()->setGeometry(0, 0, 400, 300);
        window.show();
        bool complete = false;
        connect(web, &WebView::NavigateComplete2, this, [&] { complete = true; });
        web->Navigate(OwnAddress::of(NowRequest{}).toString());
        QTRY_VERIFY_WITH_TIMEOUT(complete && !web->Busy(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(pixelsOf(Red) >= 32 * 24 * 9 / 10, 20000);
        QCOMPARE(pixelsOf(Blue), 0);
        QVERIFY2(!m_server.paths().contains(QStringLiteral("/blue.png")), qPrintable(m_server.paths().join(u' ')));
    }

private:
    PageServer m_server;
};

int main(int argc, char *argv[])
{
    return runEngineTest<TestLogoEndToEnd>(argc, argv, &answer);
}

#include "tst_logo_e2e.moc"
