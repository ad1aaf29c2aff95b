#include "listings/store/LineOrder.h"

#include <algorithm>

QList<int> LineOrder::of(const QList<Line> &lines, const Played &played)
{
    auto rank = [&](const Line &line) {
        // A dead check made in the same second as the play counts as after it, so that line loses
        // first place.
        const bool deadSincePlayed = line.check == Check::Dead && line.checkedAt >= played.at;
        if (!played.address.isEmpty() && line.address == played.address && !deadSincePlayed)
            return 0;
        switch (line.check) {
        case Check::Answered:
            return 1;
        case Check::NotChecked:
            return 2;
        case Check::Dead:
            break;
        }
        return 3;
    };
    QList<int> order(lines.size());
    for (int i = 0; i < lines.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rank(lines[a]) < rank(lines[b]); });
    return order;
}
