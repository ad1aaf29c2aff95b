#pragma once
#include <QByteArray>
#include <QDate>
#include <QUrl>

#include <functional>

class GuideStore;

// The guide's pages, made from the store as HTML for the program's own scheme: 全部频道, a
// channel's day and 搜索节目. Every text of a guide file is escaped, and each page forbids
// scripts and loads nothing from elsewhere.
class GuidePages
{
public:
    static constexpr const char *Scheme = "orvinta";

    struct Context
    {
        std::function<GuideStore *()> store; // opened on first use; null when it cannot be
        std::function<QDate()> guideDay;     // the day the status bar's menu chose
        std::function<qint64()> now;         // Unix seconds
    };
    explicit GuidePages(Context context);

    QByteArray render(const QUrl &url) const;

    static QUrl channelsUrl(const QString &filter = {});
    static QUrl channelUrl(const QString &channel, const QDate &day = {});
    static QUrl searchUrl(const QString &query);

    static constexpr int SearchLimit = 300;

private:
    QString channelsPage(GuideStore &store, const QString &filter) const;
    QString channelPage(GuideStore &store, const QString &channel, QDate day) const;
    QString searchPage(GuideStore &store, const QString &query) const;

    Context m_context;
};
