/*
 * Builds a sort key for each channel from a Chinese-locale collator, then compares keys field by
 * field. A present number comes first, then the number itself, then non-Chinese names before
 * Chinese ones, then the folded name, then the raw name. sort makes each key once and orders
 * indices stably.
 */
#include "listings/names/ChannelOrder.h"

#include "listings/names/ChannelNameRules.h"
#include "listings/names/NameFolding.h"

#include <algorithm>
#include <numeric>
#include <vector>

ChannelOrder::Key::Key(std::optional<QCollatorSortKey> number, bool chinese, QCollatorSortKey name, QString raw)
    : m_number(std::move(number)), m_chinese(chinese), m_name(std::move(name)), m_raw(std::move(raw))
{
}

int ChannelOrder::Key::compare(const Key &other) const
{
    // A channel with a number sorts before one without, whatever the names.
    if (m_number.has_value() != other.m_number.has_value())
        return m_number ? -1 : 1;
    if (m_number)
        if (const int byNumber = m_number->compare(*other.m_number))
            return byNumber < 0 ? -1 : 1;
    if (m_chinese != other.m_chinese)
        return m_chinese ? 1 : -1;
    if (const int byName = m_name.compare(other.m_name))
        return byName < 0 ? -1 : 1;
    // The raw text breaks the tie only when the folded names collate equal.
    const int raw = m_raw.compare(other.m_raw);
    return raw < 0 ? -1 : raw > 0 ? 1 : 0;
}

ChannelOrder::ChannelOrder(const ChannelNameRules *rules)
    : m_collator(QLocale(QLocale::Chinese, QLocale::China)), m_rules(rules)
{
    // Numeric mode compares digit runs as numbers, so 频道2 comes before 频道10.
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setIgnorePunctuation(false);
}

ChannelOrder::Key ChannelOrder::key(const Channel &channel) const
{
    std::optional<QCollatorSortKey> number;
    // A number made only of spaces counts as none.
    if (const QString folded = foldedText(channel.number).trimmed(); !folded.isEmpty())
        number = m_collator.sortKey(folded);
    QString name = m_rules ? m_rules->key(channel.name) : channelNameKey(channel.name);
    // A name of nothing but spaces and signs has an empty key, so it sorts by its own text
    // instead.
    if (name.isEmpty())
        name = channel.name;
    const auto first = std::find_if(name.cbegin(), name.cend(), [](QChar c) { return !c.isSpace(); });
    // This is decided by the first non-space character, so a leading space does not move a Chinese
    // name.
    const bool chinese = first != name.cend() && first->script() == QChar::Script_Han;
    return Key(std::move(number), chinese, m_collator.sortKey(name), channel.name);
}

int ChannelOrder::compare(const Channel &a, const Channel &b) const
{
    return key(a).compare(key(b));
}

int ChannelOrder::compareNames(const QString &a, const QString &b) const
{
    return compare({QString(), a}, {QString(), b});
}

void ChannelOrder::sort(QList<Channel> &channels) const
{
    std::vector<Key> keys;
    keys.reserve(size_t(channels.size()));
    for (const Channel &channel : channels)
        keys.push_back(key(channel));
    std::vector<qsizetype> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    // Indices are sorted, not channels, so each key is made once and each channel is moved only
    // once.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return keys[size_t(a)] < keys[size_t(b)]; });
    QList<Channel> sorted;
    sorted.reserve(channels.size());
    for (qsizetype i : order)
        sorted << std::move(channels[i]);
    channels = std::move(sorted);
}

QStringList ChannelOrder::sorted(const QStringList &names) const
{
    QList<Channel> channels;
    for (const QString &name : names)
        channels << Channel{QString(), name};
    sort(channels);
    QStringList result;
    for (const Channel &channel : channels)
        result << channel.name;
    return result;
}
