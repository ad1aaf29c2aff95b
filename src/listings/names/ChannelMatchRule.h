#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

class ChannelNameRules;

// Which guide channel an id or a name means, decided one way wherever channels meet: the merge
// of sources, a playlist's entries and the panel's channels. Every guide channel keeps keys of
// five levels, each marked so that keys of different levels never meet: its id, and for each
// of its names the name as written, without the marks of a line, under all the rules and
// through the alias table (listings/names/NameFolding.h). An entry is
// looked up level by level in that order; the first level where it meets a guide channel
// decides. One channel there is the match; two or more are a choice for the user, and the entry
// goes to neither. So an exact name beats a rule and a rule beats an alias, whatever the file.
namespace channelkeys {

// The key of a channel's id.
QString ofId(const QString &id);
// A name's keys, finest first (as written, unmarked, under the rules, the alias table's); none
// for a name of nothing but spaces and signs.
QStringList ofName(const ChannelNameRules &rules, QStringView name);
// The keys of a channel's names, each once.
QStringList ofNames(const ChannelNameRules &rules, const QStringList &names);

// Keys kept in one text column, and read back.
QString packed(const QStringList &keys);
QStringList unpacked(const QString &column);

} // namespace channelkeys

struct ChannelMatch
{
    QString channel; // the guide channel, empty for none
    QStringList candidates; // the channels met at the deciding level, when more than one
    bool undecided() const { return channel.isEmpty() && candidates.size() > 1; }
};

// The guide channels that have a key, each once.
using ChannelLookup = std::function<QStringList(const QString &key)>;

// `idKey` may be empty; `nameKeys` holds each name's keys (channelkeys::ofName), the more
// trusted name first (a playlist's tvg-name before its name).
ChannelMatch matchChannel(const QString &idKey, const QList<QStringList> &nameKeys, const ChannelLookup &lookup);
