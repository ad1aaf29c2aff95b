#pragma once

// What a guide file held: its channels, its programmes and the programmes skipped for want of a
// usable start, channel or title. The reader counts them, the store keeps them for each source
// and the updater adds up those of a run.
struct ListingsCounts
{
    int channels = 0;
    int programmes = 0;
    int skipped = 0;

    ListingsCounts &operator+=(const ListingsCounts &other)
    {
        channels += other.channels;
        programmes += other.programmes;
        skipped += other.skipped;
        return *this;
    }
};
