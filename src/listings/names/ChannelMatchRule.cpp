/*
 * Builds the marked keys a channel is stored under and matches an entry by looking them up level
 * by level. ofName gives each name four keys, and packed and unpacked keep them in one column.
 * matchChannel asks the lookup for the id key first, then for each level across all names.
 */
#include "listings/names/ChannelMatchRule.h"

#include "listings/names/ChannelNameRules.h"
#include "listings/names/NameFolding.h"

namespace {

// Marks of the levels; a name's key under the rules goes unmarked.
constexpr QChar IdMark(u'\x01');
constexpr QChar ExactMark(u'\x02');
constexpr QChar AliasMark(u'\x03');
constexpr QChar PlainMark(u'\x04');
constexpr int NameLevels = 4;

// One channel decides the match. Two or more are returned sorted, with no channel, so the same set
// always reads the same.
ChannelMatch decided(QStringList candidates)
{
    if (candidates.size() == 1)
        return {candidates.front(), {}};
    candidates.sort();
    return {{}, candidates};
}

} // namespace

namespace channelkeys {

QString ofId(const QString &id)
{
    return IdMark + id;
}

QStringList ofName(const ChannelNameRules &rules, QStringView name)
{
    const QString rule = channelNameKey(name);
    if (rule.isEmpty())
        return {};
    // This order is the level order matchChannel walks, and index 0 is tried first.
    return {ExactMark + exactNameKey(name), PlainMark + plainNameKey(name), rule, AliasMark + rules.alias(rule)};
}

QStringList ofNames(const ChannelNameRules &rules, const QStringList &names)
{
    QStringList keys;
    for (const QString &name : names)
        for (const QString &key : ofName(rules, name))
            if (!keys.contains(key))
                keys << key;
    return keys;
}

QString packed(const QStringList &keys)
{
    return keys.join(u'\n');
}

QStringList unpacked(const QString &column)
{
    // An empty column means no keys, not one empty key.
    return column.isEmpty() ? QStringList() : column.split(u'\n');
}

} // namespace channelkeys

ChannelMatch matchChannel(const QString &idKey, const QList<QStringList> &nameKeys, const ChannelLookup &lookup)
{
    if (!idKey.isEmpty())
        if (const QStringList byId = lookup(idKey); !byId.isEmpty())
            return decided(byId);
    // Levels are the outer loop and names the inner one, so the second name's exact key is tried
    // before the first name's plain key.
    for (int level = 0; level < NameLevels; ++level)
        for (const QStringList &keys : nameKeys)
            if (level < keys.size())
                if (const QStringList met = lookup(keys.at(level)); !met.isEmpty())
                    return decided(met);
    return {};
}
