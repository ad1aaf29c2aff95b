#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

// When two channels are one: their ids are equal, or their names have the same key. A key is the
// name reduced by the name rules (NameFolding.h) and then looked up in the alias table, which
// joins what the rules cannot (CCTV-1, 中央电视台综合频道, 央视一套). The table is
// channel-aliases.txt in the program directory, then the file of that name in the user's data
// folder where ProfileLocation reads one (an installed program); the user's lines come last and
// win. Loaded once; reading it afterwards is safe from any thread.
class ChannelNameRules
{
public:
    static constexpr char16_t FileName[] = u"channel-aliases.txt";

    // The rules alone, without a table.
    ChannelNameRules() = default;
    // The rules with the shipped table and the user's.
    explicit ChannelNameRules(const QString &programDir);

    // Adds a table's lines after those read so far. `origin` names it in warnings.
    void addTable(QStringView text, const QString &origin);
    // Adds a table file; false (and a warning) when it exists but cannot be read.
    bool addTableFile(const QString &path);

    // The name's key: equal keys are the same channel. Empty for a name of nothing but spaces
    // and dashes, which is no channel's.
    QString key(QStringView name) const;
    // The channel a key under the rules stands for in the alias table; the key itself when the
    // table does not name it.
    QString alias(const QString &ruleKey) const { return m_aliases.value(ruleKey, ruleKey); }
    // The keys of a channel's names, each once, in the order of the names.
    QStringList keys(const QStringList &names) const;
    // Equal non-empty ids, or a name of one with the key of a name of the other.
    bool sameChannel(const QString &idA, const QStringList &namesA, const QString &idB,
                     const QStringList &namesB) const;

    // Lines that could not be used, or that moved a name between channels of one file.
    const QStringList &warnings() const { return m_warnings; }
    // The table files read, in order.
    const QStringList &files() const { return m_files; }

private:
    QHash<QString, QString> m_aliases; // a name's key → its channel's key
    QStringList m_warnings;
    QStringList m_files;
};
