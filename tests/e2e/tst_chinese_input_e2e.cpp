#include "support/ProgramSession.h"
#include "support/TempProgramDir.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace windows;

namespace {
// The page: one text field filling it. Its script writes the field's value into the title (the
// browser's caption shows it) and paints the field green once it holds text, so that the test
// sees both that the page received the text and that it still draws.
const QByteArray FieldPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>ready</title><style>"
    "html,body{margin:0;height:100%} input{position:fixed;left:0;top:0;width:100%;height:100%;"
    "border:0;font-size:40px;background:#ff0000}</style></head><body><input id=\"f\" type=\"text\">"
    "<script>const f = document.getElementById('f');"
    "f.addEventListener('input', () => { document.title = 'v:' + f.value;"
    " f.style.background = f.value ? '#00c000' : '#ff0000'; });</script></body></html>";
const QString Red = QStringLiteral("#FF0000");
const QString Green = QStringLiteral("#00C000");

QString output(const QString &program, const QStringList &arguments, const QProcessEnvironment &env = {})
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(program, arguments);
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The colour of one pixel of the screen, as "#RRGGBB".
QString pixelAt(const QPoint &at)
{
    const QString text = output(QStringLiteral("import"),
                                {QStringLiteral("-silent"), QStringLiteral("-window"), QStringLiteral("root"),
                                 QStringLiteral("-crop"), QStringLiteral("1x1+%1+%2").arg(at.x()).arg(at.y()),
                                 QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("txt:-")});
    const qsizetype hash = text.indexOf(QStringLiteral("  #"));
    return hash < 0 ? QString() : text.mid(hash + 2, 7);
}

QPoint pointerPosition()
{
    QPoint at;
    const QStringList lines = output(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation"), QStringLiteral("--shell")})
                                  .split(u'\n');
    for (const QString &line : lines) {
        if (line.startsWith(u"X="))
            at.setX(line.mid(2).toInt());
        else if (line.startsWith(u"Y="))
            at.setY(line.mid(2).toInt());
    }
    return at;
}

// An input method framework of the test's own, as on a Chinese desktop: a private D-Bus session
// bus, ibus on it with the Intelligent Pinyin engine, and a home of its own for their settings.
class PinyinInputMethod
{
public:
    ~PinyinInputMethod()
    {
        if (m_ibus.state() != QProcess::NotRunning) {
            output(QStringLiteral("ibus"), {QStringLiteral("exit")}, m_env);
            if (!m_ibus.waitForFinished(5000))
                m_ibus.kill();
            m_ibus.waitForFinished(5000);
        }
        if (m_bus.state() != QProcess::NotRunning) {
            m_bus.kill();
            m_bus.waitForFinished(5000);
        }
    }

    bool start()
    {
        if (!m_home.isValid())
            return fail("no home folder");
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("HOME"), m_home.path());
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral(".config")));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral(".local/share")));
        m_env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral(".cache")));

        m_bus.setProcessEnvironment(m_env);
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_bus.waitForStarted(10000))
            return fail("dbus-daemon did not start (scripts/install-deps.sh installs dbus)");
        if (!xdesktop::waitUntil([this] { return m_bus.canReadLine() || m_bus.waitForReadyRead(100); }, 10000))
            return fail("dbus-daemon gave no address");
        m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(m_bus.readLine()).trimmed());

        m_ibus.setProcessEnvironment(m_env);
        m_ibus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_ibus.start(QStringLiteral("ibus-daemon"), {QStringLiteral("--panel=disable"),
                                                     QStringLiteral("--emoji-extension=disable")});
        if (!m_ibus.waitForStarted(10000))
            return fail("ibus-daemon did not start (scripts/install-deps.sh installs ibus and ibus-libpinyin)");
        // The daemon answers once it has written its address; then the pinyin engine is chosen.
        const bool chosen = xdesktop::waitUntil(
            [this] {
                output(QStringLiteral("ibus"), {QStringLiteral("engine"), QStringLiteral("libpinyin")}, m_env);
                return output(QStringLiteral("ibus"), {QStringLiteral("engine")}, m_env) == u"libpinyin";
            },
            30000);
        return chosen ? true : fail("ibus did not take the libpinyin engine");
    }

    // What the program needs to reach the input method.
    void addTo(QProcessEnvironment &env) const
    {
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "DBUS_SESSION_BUS_ADDRESS"})
            env.insert(QLatin1String(name), m_env.value(QLatin1String(name)));
        env.insert(QStringLiteral("GTK_IM_MODULE"), QStringLiteral("ibus"));
        env.insert(QStringLiteral("XMODIFIERS"), QStringLiteral("@im=ibus"));
    }

private:
    static bool fail(const char *why)
    {
        qWarning("%s", why);
        return false;
    }

    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    QProcess m_bus;
    QProcess m_ibus;
};
} // namespace

// Typing into a page's text field as a Chinese user does, on a desktop in the zh_CN.UTF-8 locale:
// with no input method at all, with GTK's XIM module asked for, and through a real input method
// framework with a pinyin engine. The page must receive the text and go on drawing.
class TestChineseInputEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void typingReachesThePageWhichKeepsDrawing_data();
    void typingReachesThePageWhichKeepsDrawing();

private:
    TempProgramDir m_dir;
    ProgramSession m_program;
    std::unique_ptr<PinyinInputMethod> m_inputMethod;
};

void TestChineseInputEndToEnd::initTestCase()
{
    if (!xdesktop::available())
        QSKIP("needs an X display and xdotool (scripts/run-tests.sh provides them)");
    QVERIFY2(output(QStringLiteral("locale"), {QStringLiteral("-a")}).split(u'\n').contains(u"zh_CN.utf8"),
             "the zh_CN.UTF-8 locale is not generated (scripts/install-deps.sh makes it)");
    QVERIFY(xdesktop::copyProgramDir(QStringLiteral(ORVINTA_PROGRAM_DIR), m_dir.path()));
    m_dir.writeBytes(QStringLiteral("UserSettings.dat"), "[DISPALERT]\r\nALERT=0\r\n");
    // The program opens its welcome page at start: here, the field.
    m_dir.writeBytes(QStringLiteral("welcome.htm"), FieldPage);
    m_program.setProgramDir(m_dir.path());
}

void TestChineseInputEndToEnd::cleanup()
{
    m_program.kill();
    m_inputMethod.reset();
}

void TestChineseInputEndToEnd::typingReachesThePageWhichKeepsDrawing_data()
{
    QTest::addColumn<QString>("inputMethod");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("received");
    QTest::newRow("no input method") << QString() << QStringLiteral("abc") << QStringLiteral("abc");
    QTest::newRow("GTK_IM_MODULE=xim") << QStringLiteral("xim") << QStringLiteral("abc") << QStringLiteral("abc");
    QTest::newRow("pinyin through ibus") << QStringLiteral("ibus") << QStringLiteral("nihao ") << QStringLiteral("你好");
}

void TestChineseInputEndToEnd::typingReachesThePageWhichKeepsDrawing()
{
    QFETCH(QString, inputMethod);
    QFETCH(QString, typed);
    QFETCH(QString, received);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LANG"), QStringLiteral("zh_CN.UTF-8"));
    for (const char *name : {"LC_ALL", "LC_CTYPE", "GTK_IM_MODULE", "QT_IM_MODULE", "XMODIFIERS"})
        env.remove(QLatin1String(name));
    if (inputMethod == u"xim") {
        env.insert(QStringLiteral("GTK_IM_MODULE"), QStringLiteral("xim"));
    } else if (inputMethod == u"ibus") {
        m_inputMethod = std::make_unique<PinyinInputMethod>();
        QVERIFY(m_inputMethod->start());
        m_inputMethod->addTo(env);
    }
    m_program.process().setProcessEnvironment(env);
    QVERIFY(m_program.startAndWaitUntilReady());
    const auto browser = m_program.waitForWindow([](const Window &w) { return w.name == BrowserPrefix + QStringLiteral("ready"); }, 60000);
    QVERIFY2(browser, "the field page did not load");

    // A click into the field (it fills the page), as a person gives a page field the keyboard.
    xdesktop::click(*browser, QPoint(browser->geometry.width() / 3, browser->geometry.height() / 2));
    const QPoint inField = pointerPosition() + QPoint(0, 40);
    QVERIFY2(xdesktop::waitUntil([&] { return pixelAt(inField) == Red; }, 20000), "the page is not drawn");

    xdesktop::type(typed);
    const QString caption = BrowserPrefix + QStringLiteral("v:") + received;
    QVERIFY2(m_program.waitForWindow([&](const Window &w) { return w.name == caption; }, 30000),
             qPrintable(QStringLiteral("the page did not receive \"%1\"").arg(received)));
    QVERIFY2(xdesktop::waitUntil([&] { return pixelAt(inField) == Green; }, 20000),
             "the page stopped drawing after the typing");
}

QTEST_GUILESS_MAIN(TestChineseInputEndToEnd)
#include "tst_chinese_input_e2e.moc"
