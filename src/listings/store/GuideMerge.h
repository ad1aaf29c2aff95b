#pragma once
#include "listings/reading/XmltvRecords.h"
#include "listings/store/SqlStatement.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

class ChannelNameRules;
struct sqlite3;

// Many sources made one guide, inside a write transaction of the store. A source's channel is
// mapped to a guide channel by its id and names under the one matching rule
// (listings/names/ChannelMatchRule.h) against the other sources' channels (unless the user
// split them; the user's joins come first); the guide channel's row takes the
// name of its highest source. A programme is shown when no higher source has one overlapping it.
// Only the guide channels a change touched are settled again, never the whole guide.
class GuideMerge
{
public:
    // Without rules, by the name rules without an alias table.
    GuideMerge(sqlite3 *db, const ChannelNameRules *rules);
    bool ok() const { return m_ok; }

    // Takes a source's channels, keys and programmes out; the guide channels it fed join `touched`.
    bool clearSource(qint64 source, QSet<QString> &touched);
    // A channel the source's file declares: its guide channel (empty when the store failed).
    QString addChannel(qint64 source, const XmltvChannel &channel);
    // The guide channel of a programme's channel id; an id the file did not declare joins by id.
    QString channelFor(qint64 source, const QString &id);
    // A new guide channel for a source's channel: its id, or a variant of it another has not.
    QString freshChannel(qint64 source, const QString &id);
    // A source's channel, its keys and programmes moved to another guide channel.
    bool moveChannel(qint64 source, const QString &id, const QString &to);
    // The guide channels this merge has mapped to so far.
    const QSet<QString> &mapped() const { return m_claimed; }
    // Channel rows and shown programmes made right again for these guide channels. After an
    // import of `source` (of `rank`) that marked its rows as they went in, a channel outside
    // `inexact` that no lower source feeds is right already and not gone through.
    bool settle(const QSet<QString> &touched, qint64 source = 0, qint64 rank = 0, const QSet<QString> *inexact = nullptr);
    // The guide channels more than one source feeds.
    QSet<QString> sharedChannels();

private:
    QString resolve(qint64 source, const QString &id, const QList<QStringList> &nameKeys);
    bool addKeys(qint64 source, const QString &guideChannel, const QStringList &keys);
    bool settleRow(const QString &guideChannel);
    bool settleShown(const QString &guideChannel);
    bool fedFromBelow(const QString &guideChannel, qint64 source, qint64 rank, bool &below);

    sqlite3 *m_db;
    const ChannelNameRules *m_rules;
    bool m_ok = true;
    QHash<QString, QString> m_guideOf; // this import's channel ids → guide channels
    QSet<QString> m_claimed;
};
