#pragma once
#include "listings/store/ReminderTable.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QUrl>

#include <functional>
#include <optional>

class ListingsStore;
class ReminderBook;

// The guide's pages, made from the store as HTML for the program's own scheme: 全部频道, a
// channel's day and 搜索节目. Every text of a guide file is escaped, and each page forbids
// scripts and loads nothing from elsewhere.
class ListingsPages
{
public:
    static constexpr const char *Scheme = "orvinta";

    struct Context
    {
        std::function<ListingsStore *()> store; // opened on first use; null when it cannot be
        std::function<QDate()> guideDay;     // the day the status bar's menu chose
        std::function<qint64()> now;         // Unix seconds
        // The guide channels the panel knows, in its order (现在播出 lists them first).
        std::function<QStringList(const ListingsStore &)> knownChannels = {};
        std::function<ReminderBook *()> reminders = {}; // none: the pages offer no reminders
    };
    explicit ListingsPages(Context context);

    QByteArray render(const QUrl &url) const;

    static QUrl channelsUrl(const QString &filter = {});
    static QUrl channelUrl(const QString &channel, const QDate &day = {}, const QString &station = {});
    static QUrl searchUrl(const QString &query);
    static QUrl nowUrl();
    static QUrl remindersUrl();
    // The addresses that stand for the program's actions, not pages (the web view hands a click
    // on one to the program): setting and cancelling a reminder.
    static QStringList actions();
    static QUrl remindUrl(const QString &channel, qint64 start, const QString &title);
    static QUrl cancelReminderUrl(qint64 id);
    // The values of an address of ours, as its page or action reads them.
    static QString queryValue(const QUrl &url, const char *name);
    // When the programme on air that ends first ends: the 现在播出 page is out of date then.
    std::optional<qint64> nowPageExpiry() const;

    static constexpr int SearchLimit = 300;

private:
    QString channelsPage(ListingsStore &store, const QString &filter) const;
    QString channelPage(ListingsStore &store, const QString &channel, QDate day, const QString &station) const;
    QString searchPage(ListingsStore &store, const QString &query) const;
    QString nowPage(ListingsStore &store) const;
    QString remindersPage() const;
    // The cell of a programme's row that offers 提醒我 (or says a reminder is set).
    QString reminderCell(const QString &channel, qint64 start, const QString &title) const;
    QList<Reminder> allReminders() const;

    Context m_context;
    mutable QList<Reminder> m_reminders; // read once for each page
};
