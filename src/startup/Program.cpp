#include "startup/Program.h"

#include "web/WebEngine.h"
#include "browser/DesktopMediaPlayer.h"
#include "guides/GuideCatalogue.h"
#include "guides/GuideDay.h"
#include "listings/Listings.h"
#include "platform/AppServices.h"
#include "platform/Clock.h"
#include "platform/CursorBlinkTimeout.h"
#include "platform/ExternalMediaPlayer.h"
#include "platform/QtDialogs.h"
#include "platform/QtMenuPopper.h"
#include "platform/QtProcessLauncher.h"
#include "platform/QtTranslations.h"
#include "profile/ProfileLocation.h"
#include "startup/StartupChain.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QStandardPaths>

namespace {
// The guide entries of the panel in its order, for the guide's channel mapping.
QStringList panelEntries()
{
    QStringList names;
    for (const GuideEntry &entry : GuideCatalogue::entries())
        names << entry.controlName;
    return names;
}
} // namespace

void program::prepare()
{
    webengine::prepare();
}

int program::run(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("Orvinta"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orvinta.Orvinta"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/orvinta.png")));
    installQtChineseTranslations(app);

    // The windows ask for 宋体, a Song face: Noto Serif CJK SC is the honest stand-in (the deps
    // and the package bring it); any other CJK font at hand follows, so Chinese never shows as boxes.
    QFont::insertSubstitutions(QStringLiteral("宋体"),
                               {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("SimSun"),
                                QStringLiteral("Noto Sans CJK SC"), QStringLiteral("AR PL UMing CN"),
                                QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Droid Sans Fallback")});
    QFont defaultFont(QStringLiteral("宋体"));
    defaultFont.setPointSize(9);
    QApplication::setFont(defaultFont);

    CursorBlinkTimeout cursorBlink;
    QtDialogs dialogs;
    QtProcessLauncher processes;
    SystemClock clock;
    GuideDay guideDay(clock);
    QtMenuPopper menus;
    const QString programDir = QCoreApplication::applicationDirPath();
    DesktopMediaPlayer player(programDir, processes);
    // The guide's store lies beside the user's other files; downloads are a cache.
    Listings listings(Listings::Settings{programDir,
                                         ProfileLocation(programDir).writeDirectory() + QStringLiteral("/guide.sqlite"),
                                         QStandardPaths::writableLocation(QStandardPaths::CacheLocation),
                                         [&clock] { return clock.now().toSecsSinceEpoch(); },
                                         [&guideDay] { return guideDay.date(); }, panelEntries(), &player});
    webengine::serveOwnPages([&listings](const QUrl &url) { return listings.reply(url); });
    AppServices services{programDir, dialogs, processes, clock, guideDay, menus, &webengine::create};
    services.listings = &listings;

    StartupChain chain(services, &StartupChain::endProgramAtOnce);
    chain.setWhileReminding(&webengine::warmUp);
    chain.start();
    return app.exec();
}
