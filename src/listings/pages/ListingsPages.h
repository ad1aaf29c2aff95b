#pragma once
#include "listings/pages/ChannelLogo.h"

#include <QByteArray>
#include <QDate>
#include <QStringList>
#include <QUrl>

#include <functional>

class ListingsStore;
class ReminderTable;

// The guide's pages for the program's own scheme: an address is read into its request and that
// page's renderer makes it from the store, as HTML. Every text of a guide file is escaped, and each
// page forbids scripts and loads nothing from elsewhere. An action's address is no page: it only
// says where to click.
class ListingsPages
{
public:
    struct Context
    {
        std::function<ListingsStore *()> store; // opened on first use; null when it cannot be
        std::function<QDate()> guideDay;        // the day the status bar's menu chose
        std::function<qint64()> now;            // Unix seconds
        // The guide channels the panel knows, in its order (现在播出 lists them first).
        std::function<QStringList(const ListingsStore &)> panelChannels = {};
        std::function<ReminderTable *()> reminders = {}; // none: the pages offer no reminders
        pagepart::ChannelLogoLookup logos = {};           // none: names without logos
    };
    explicit ListingsPages(Context context);

    QByteArray render(const QUrl &url) const;

private:
    Context m_context;
};
