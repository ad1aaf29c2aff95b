#pragma once
#include <QByteArray>
#include <QDate>
#include <QUrl>

#include <functional>
#include <optional>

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
        // The guide channels the panel knows, in its order (现在播出 lists them first).
        std::function<QStringList(const GuideStore &)> knownChannels = {};
    };
    explicit GuidePages(Context context);

    QByteArray render(const QUrl &url) const;

    static QUrl channelsUrl(const QString &filter = {});
    static QUrl channelUrl(const QString &channel, const QDate &day = {}, const QString &station = {});
    static QUrl searchUrl(const QString &query);
    static QUrl nowUrl();
    // When the programme on air that ends first ends: the 现在播出 page is out of date then.
    std::optional<qint64> nowPageExpiry() const;

    static constexpr int SearchLimit = 300;

private:
    QString channelsPage(GuideStore &store, const QString &filter) const;
    QString channelPage(GuideStore &store, const QString &channel, QDate day, const QString &station) const;
    QString searchPage(GuideStore &store, const QString &query) const;
    QString nowPage(GuideStore &store) const;

    Context m_context;
};
