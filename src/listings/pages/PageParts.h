#pragma once
#include "listings/pages/OwnRequests.h"
#include "listings/store/ListingsStore.h"

#include <QDate>
#include <QString>
#include <QUrl>

// The pieces the guide's pages share: their shell (no script, nothing from elsewhere, forms to
// the program's own pages), the menu, links, days and times as the pages write them, the search
// form and a programme's row. Every text given to them is escaped here.
namespace pagepart {

QString page(const QString &title, const QString &body);
// The same, with the page's own style rules after the shared ones.
QString page(const QString &title, const QString &body, const QString &style);
QString esc(const QString &text);
QString link(const QUrl &url, const QString &text);
QString link(const OwnRequest &request, const QString &text);
// "2026年12月13日 星期日"
QString dayText(const QDate &day);
// "20:00"
QString clock(qint64 seconds);
// "12月13日 20:00"
QString dayAndClock(qint64 seconds);
// 节目表, 现在播出, 全部频道, 搜索节目, 我的提醒.
QString menu();
// The form whose one field, q, asks the page of `action` again.
// `kept` (name, value) rides along as hidden fields: a get form replaces the action's query.
QString searchForm(const OwnRequest &action, const QString &value, const QString &button,
                   const QList<std::pair<QString, QString>> &kept = {});
QString programmeRow(const ListingsStore::Programme &programme, bool onAir, const QString &reminderCell);
// ☆ that adds a channel to my channels, or ★ that takes it off, named for screen readers.
QString favouriteToggle(const QString &channel, const QString &name, bool on);
// What the pages say while the guide has no channel.
QString noListingsYet();

} // namespace pagepart
