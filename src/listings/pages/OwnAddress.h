#pragma once
#include "listings/pages/OwnRequests.h"

#include <QStringList>
#include <QUrl>

#include <optional>

// Every address of the program's own scheme, built and read in this one place. A request becomes
// its address with every value percent-encoded, "+" too, so that the "+" a form sends for a space
// is told apart. An address becomes a request only when it is wholly one of ours: the scheme, no
// host, a known path, each value its page or action needs given once and well formed, and nothing
// else; any other reads as nothing.
class OwnAddress
{
public:
    static QUrl of(const OwnRequest &request);
    static std::optional<OwnRequest> parse(const QUrl &url);

    // The paths that stand for the program's actions rather than pages: the web view hands a
    // user's click on one to the program.
    static QStringList actionPaths();
    static bool isAction(const OwnRequest &request);
};
