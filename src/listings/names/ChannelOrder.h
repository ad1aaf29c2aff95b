#pragma once
#include <QCollator>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ChannelNameRules;

// Channels in the order people expect: a channel number (tvg-chno) first where there is one,
// then the name, with numbers in names compared as numbers (频道2 before 频道10, CCTV-5 before
// CCTV-5+ before CCTV-10), case, full-width forms, traditional characters, spaces, hyphens and
// the name rules' asides folded; names that begin with a Latin letter, a digit or a sign first,
// then Chinese names by pinyin, as Chinese channel lists have them (CCTV-1 before 湖南卫视; the
// zh_CN collation alone puts Chinese first). Given name rules, a name sorts by its channel's key, so 中央电视台综合频道 stands
// with CCTV-1. One instance per thread (the collator sets itself up on first use).
class ChannelOrder
{
public:
    struct Channel
    {
        QString number; // tvg-chno, empty when none
        QString name;
    };

    // A channel's place, made once and compared many times (and from any thread).
    class Key
    {
    public:
        int compare(const Key &other) const;
        bool operator<(const Key &other) const { return compare(other) < 0; }

    private:
        friend class ChannelOrder;
        Key(std::optional<QCollatorSortKey> number, bool chinese, QCollatorSortKey name, QString raw);
        std::optional<QCollatorSortKey> m_number;
        bool m_chinese; // the name begins with a Chinese character
        QCollatorSortKey m_name;
        QString m_raw; // last, so that different names never compare equal
    };

    explicit ChannelOrder(const ChannelNameRules *rules = nullptr);

    Key key(const Channel &channel) const;
    int compare(const Channel &a, const Channel &b) const;
    int compareNames(const QString &a, const QString &b) const;
    // Stable: channels of the same place keep their order.
    void sort(QList<Channel> &channels) const;
    QStringList sorted(const QStringList &names) const;

private:
    QCollator m_collator;
    const ChannelNameRules *m_rules;
};
