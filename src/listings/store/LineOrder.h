#pragma once
#include <QList>
#include <QString>

// The order in which 观看 tries a channel's lines (addresses): the one that played last first,
// unless a check since then found it dead; then those that answered their last check, those not
// checked, and the dead ones; the playlists' order within each.
class LineOrder
{
public:
    enum class Check { Answered, NotChecked, Dead };
    struct Line
    {
        QString address;
        Check check = Check::NotChecked;
        qint64 checkedAt = 0; // Unix seconds; 0 when not checked
    };
    struct Played
    {
        QString address; // empty: none played yet
        qint64 at = 0;
    };

    // The lines' indexes, in the order they are tried.
    static QList<int> of(const QList<Line> &lines, const Played &played);
};
