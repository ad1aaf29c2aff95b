#pragma once

#include <QtGlobal>

#include <algorithm>

// What a guide file held: its channels, its programmes and the programmes skipped for want of a
// usable start, channel or title. The reader counts them, the store keeps them for each source
// and the updater adds up those of a run; the import adds the programmes left out as ended over a
// week ago, and when the file's last programme ends (Unix seconds), to say a guide is out of date;
// a playlist's import its entries and how many of them play a guide channel.
struct ListingsCounts
{
    int channels = 0;
    int programmes = 0;
    int skipped = 0;
    int outdated = 0;
    qint64 lastEnd = 0;
    int entries = 0;
    int matched = 0;

    ListingsCounts &operator+=(const ListingsCounts &other)
    {
        channels += other.channels;
        programmes += other.programmes;
        skipped += other.skipped;
        outdated += other.outdated;
        lastEnd = std::max(lastEnd, other.lastEnd);
        entries += other.entries;
        matched += other.matched;
        return *this;
    }
};
