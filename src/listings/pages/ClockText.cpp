/*
 * Turns Unix seconds into HH:mm local text. The zone's UTC offset is cached per quarter-hour slot
 * in a per-thread table. The table is emptied when it is over a second old, when TZ changes, or
 * when it holds more than 4096 slots.
 */
#include "listings/pages/ClockText.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>

#include <chrono>

namespace {
// Zones change their offset on a quarter hour of UTC; a changed zone setting (TZ, or the system's
// zone) is seen within a second.
constexpr qint64 Slot = 15 * 60;
constexpr auto Kept = std::chrono::seconds(1);

struct Offsets
{
    QByteArray zone;
    std::chrono::steady_clock::time_point since;
    QHash<qint64, int> bySlot;
};
} // namespace

QString clockText(qint64 seconds)
{
    thread_local Offsets offsets;
    const auto now = std::chrono::steady_clock::now();
    const QByteArray zone = qgetenv("TZ");
    if (now - offsets.since > Kept || zone != offsets.zone || offsets.bySlot.size() > 4096) {
        offsets.bySlot.clear();
        offsets.zone = zone;
        offsets.since = now;
    }
    // Floor division, so negative seconds fall in the slot before: -1 gives (-1 - 900 + 1) / 900 =
    // -1, not 0.
    const qint64 slot = seconds >= 0 ? seconds / Slot : (seconds - Slot + 1) / Slot;
    auto found = offsets.bySlot.constFind(slot);
    if (found == offsets.bySlot.cend())
        found = offsets.bySlot.insert(slot, QDateTime::fromSecsSinceEpoch(slot * Slot).offsetFromUtc());
    const qint64 local = seconds + *found;
    // Adding 86400 after % keeps the second of day in 0..86399 when local is negative.
    const qint64 minuteOfDay = ((local % 86400 + 86400) % 86400) / 60;
    const char16_t text[] = {char16_t(u'0' + minuteOfDay / 600), char16_t(u'0' + minuteOfDay / 60 % 10), u':',
                             char16_t(u'0' + minuteOfDay % 60 / 10), char16_t(u'0' + minuteOfDay % 10)};
    return QString::fromUtf16(text, 5);
}
