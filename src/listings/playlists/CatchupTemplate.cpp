/*
 * Fills the placeholders of a replay template with one programme's start, stop and the current
 * time. expand scans for braces from left to right, copies the literal text between them, and lets
 * a "$" just before a brace belong to the placeholder. Patterns marked (b) or (e) go through
 * formatPattern, and named times with letters go through formatLetters in UTC. Duration and offset
 * are divided by the argument divisor reads, and single letters give the start in the given zone.
 * The first unclosed or unrecognised placeholder stops the work with an empty result.
 */
#include "listings/playlists/CatchupTemplate.h"

#include <QDateTime>

#include <optional>

namespace {

QString padded(int value, int width)
{
    // Zero-pads to the width: padded(7, 2) gives "07", and a value already wider is left whole.
    return QString::number(value).rightJustified(width, u'0');
}

// Letters Y m d H M S (strftime's), anything else as written.
QString formatLetters(QStringView format, const QDateTime &t)
{
    QString out;
    for (QChar c : format) {
        switch (c.unicode()) {
        case 'Y': out += padded(t.date().year(), 4); break;
        case 'm': out += padded(t.date().month(), 2); break;
        case 'd': out += padded(t.date().day(), 2); break;
        case 'H': out += padded(t.time().hour(), 2); break;
        case 'M': out += padded(t.time().minute(), 2); break;
        case 'S': out += padded(t.time().second(), 2); break;
        default: out += c;
        }
    }
    return out;
}

// Runs of y M d H m s (Java's and .NET's patterns): a run of two or more is padded, one is not;
// "yy" is the year's last two digits. Anything else as written.
QString formatPattern(QStringView pattern, const QDateTime &t)
{
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        qsizetype run = 1;
        // Measures the run of one letter, so "yyyyMMdd" is read as runs of 4, 2 and 2.
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        int value = -1;
        switch (c.unicode()) {
        // Only a run of exactly two takes the year's last two digits: 2024 gives 24.
        case 'y': value = run == 2 ? t.date().year() % 100 : t.date().year(); break;
        case 'M': value = t.date().month(); break;
        case 'd': value = t.date().day(); break;
        case 'H': value = t.time().hour(); break;
        case 'm': value = t.time().minute(); break;
        case 's': value = t.time().second(); break;
        default: break;
        }
        // Letters with no meaning and separators such as "-" or ":" are copied as the whole run.
        if (value < 0)
            out += pattern.mid(i, run);
        else
            out += run >= 2 ? padded(value, run == 2 || c != u'y' ? 2 : 4) : QString::number(value);
        i += run;
    }
    return out;
}

std::optional<qint64> divisor(QStringView text)
{
    // No argument divides by 1; zero, negatives and non-numbers give nullopt, so the caller never
    // divides by zero.
    if (text.isEmpty())
        return 1;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok && value >= 1 ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

QString CatchupTemplate::expand(const QString &text, const Times &times, QString *unknown) const
{
    const QDateTime utcStart = QDateTime::fromSecsSinceEpoch(times.start, QTimeZone::utc());
    // localStart serves only the single-letter placeholders; the others format their own times.
    const QDateTime localStart = utcStart.toTimeZone(m_zone);
    QString out;
    out.reserve(text.size() + 32);
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(u'{', i);
        if (open < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        const qsizetype close = text.indexOf(u'}', open + 1);
        // Checked only past i, so a "$" before the text already consumed is never dropped;
        // "${start}" and "{start}" give the same result.
        const bool dollar = open > i && text[open - 1] == u'$';
        out += QStringView(text).mid(i, open - i - (dollar ? 1 : 0));
        // The placeholder as written, with its "$", is what is reported as unknown; an unclosed
        // one runs to the end of the text.
        const QString whole = text.mid(open - (dollar ? 1 : 0), close < 0 ? -1 : close - open + 1 + (dollar ? 1 : 0));
        auto fail = [&] {
            if (unknown)
                *unknown = whole;
            return QString();
        };
        if (close < 0)
            return fail();
        const QStringView inner = QStringView(text).mid(open + 1, close - open - 1);
        i = close + 1;

        if (inner.startsWith(u"(b)") || inner.startsWith(u"(e)")) {
            // inner[1] is the b or e of the marker, choosing start or stop.
            const qint64 when = inner[1] == u'b' ? times.start : times.stop;
            QStringView pattern = inner.mid(3);
            bool utc = false;
            // chop(4) removes "|utc" or ":utc" in either case; a pattern that was only that suffix
            // is left empty and rejected.
            if (pattern.endsWith(u"|utc", Qt::CaseInsensitive) || pattern.endsWith(u":utc", Qt::CaseInsensitive)) {
                pattern.chop(4);
                utc = true;
            }
            if (pattern.isEmpty())
                return fail();
            if (pattern == u"timestamp") {
                out += QString::number(when);
                continue;
            }
            const QDateTime t = QDateTime::fromSecsSinceEpoch(when, QTimeZone::utc());
            // Example: start 0 with "(b)yyyyMMdd|UTC" gives "19700101".
            out += formatPattern(pattern, utc ? t : t.toTimeZone(m_zone));
            continue;
        }
        const qsizetype colon = inner.indexOf(u':');
        const QStringView name = colon < 0 ? inner : inner.left(colon);
        const QStringView argument = colon < 0 ? QStringView() : inner.mid(colon + 1);
        std::optional<qint64> seconds;
        if (name == u"utc" || name == u"start")
            seconds = times.start;
        else if (name == u"utcend" || name == u"end")
            seconds = times.stop;
        else if (name == u"lutc" || name == u"now" || name == u"timestamp")
            seconds = times.now;
        if (seconds) {
            // Letters after a colon format that time in UTC, not in the zone: {utc:YmdHMS} at 0
            // gives "19700101000000".
            out += argument.isEmpty()
                ? QString::number(*seconds)
                : formatLetters(argument, QDateTime::fromSecsSinceEpoch(*seconds, QTimeZone::utc()));
            continue;
        }
        if (name == u"duration" || name == u"offset") {
            const std::optional<qint64> by = divisor(argument);
            if (!by)
                return fail();
            // Integer division truncates: a length of 5,430 with {duration:60} gives 90.
            const qint64 value = name == u"duration" ? times.stop - times.start : times.now - times.start;
            out += QString::number(value / *by);
            continue;
        }
        // Only a lone Y, m, d, H, M or S is accepted here; longer runs such as {YY} are unknown.
        if (colon < 0 && inner.size() == 1 && QStringView(u"YmdHMS").contains(inner[0])) {
            out += formatLetters(inner, localStart);
            continue;
        }
        return fail();
    }
    // A space from a pattern such as "yyyy-MM-dd HH:mm:ss" cannot stand in an address.
    out.replace(u' ', QStringLiteral("%20"));
    return out;
}
