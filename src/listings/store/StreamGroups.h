#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;

// The playlists' groups as the pages use them: the group names to limit a page to, whether a
// group is radio (its entries say radio="true", or the user marked it), and where each guide
// channel stands in the playlists. The user's marks are kept in stream_group(source, grp, radio)
// by playlist address and group name, so they outlive re-imports; a mark of TV (0) overrides
// radio="true" as a mark of radio (1) overrides its absence.
class StreamGroups
{
public:

    explicit StreamGroups(sqlite3 *db) : m_db(db) {}

    struct Group
    {
        QString name;
        bool radio = false; // every entry of the group is radio
        bool operator==(const Group &) const = default;
    };
    // Every named group of every playlist once, in the playlists' order (the highest first).
    QList<Group> groups() const;

    // A guide channel as its playlist entries place it: by its first entry (highest playlist,
    // first position), radio when every entry that plays it is, and the groups it is in.
    struct Placement
    {
        QString chno;
        qint64 rank = 0; // the playlist's place among the sources
        int position = 0;
        bool radio = true;
        QStringList groups;
    };
    QHash<QString, Placement> placements() const;

    // The user marks a playlist's group as radio or TV; false when the playlist has no such group.
    bool mark(const QString &source, const QString &group, bool radio);

private:
    sqlite3 *m_db;
};
