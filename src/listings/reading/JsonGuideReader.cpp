/*
 * Reads one channel's programmes for a day from a JSON answer. Size and nesting are checked on the
 * raw bytes before Qt's parser runs; then the entry list is found in one of three layouts: a bare
 * array, an object with "epg_data" or "data", or an object keyed by channel name. Each entry
 * becomes an XmltvProgramme through programmeOf(), whose times come from timeOf() as Unix seconds,
 * times of day or date strings, read in Beijing time, and is handed to the callback one at a time.
 * Entries that make no sense are counted as skipped rather than failing the answer.
 */
#include "listings/reading/JsonGuideReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace {

constexpr qint64 Day = 24 * 3600;
// Times before 2000 or after 2100 are no guide's: a number of another kind.
constexpr double EarliestTime = 946684800;
// Unix seconds; an absolute time outside EarliestTime..LatestTime is Invalid.
constexpr double LatestTime = 4102444800;

// The deepest nesting of arrays and objects, counted before the parser sees the bytes, which
// stops counting at `limit`.
int nesting(const QByteArray &bytes, int limit)
{
    int depth = 0, deepest = 0;
    bool inString = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // Brackets inside strings do not count, and a backslash skips the next byte so an escaped
        // quote does not end the string.
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
            // Returns as soon as the limit is passed, so very deep input costs no more than the
            // scan up to that point.
            if (deepest > limit)
                return deepest;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

struct Time
{
    // None: the field is missing or null; Invalid: present but unusable; Clock: a time of day with
    // no date; Epoch: an absolute time.
    enum Kind { None, Invalid, Clock, Epoch } kind = None;
    qint64 value = 0; // seconds of the day for a clock time, Unix seconds otherwise
};

Time epochOf(double seconds)
{
    if (!std::isfinite(seconds))
        return {Time::Invalid};
    // Example: 1765710000000 is over 1e11 and becomes 1765710000 seconds; any seconds value that
    // large would lie past LatestTime anyway.
    if (seconds > 1e11) // milliseconds
        seconds /= 1000;
    if (seconds < EarliestTime || seconds > LatestTime)
        return {Time::Invalid};
    return {Time::Epoch, qint64(seconds)};
}

// Digits at `at`, at least one and at most `most`; -1 when there are none.
int digits(QStringView text, qsizetype &at, int most)
{
    int value = 0, count = 0;
    // Only ASCII digits count, since isDigit() alone also accepts digits of other scripts.
    while (at < text.size() && count < most && text[at].isDigit() && text[at].unicode() < 128) {
        value = value * 10 + (text[at].unicode() - '0');
        ++at;
        ++count;
    }
    return count ? value : -1;
}

// "HH:MM" or "HH:MM:SS" from `at` to the end; the seconds of the day, or -1.
qint64 clockOf(QStringView text, qsizetype at)
{
    // Hours and minutes take one or two digits each, so "7:05" gives 7 × 3600 + 5 × 60 = 25500.
    const int hours = digits(text, at, 2);
    if (hours < 0 || at >= text.size() || text[at] != u':')
        return -1;
    ++at;
    const int minutes = digits(text, at, 2);
    int seconds = 0;
    if (minutes < 0)
        return -1;
    if (at < text.size() && text[at] == u':') {
        ++at;
        if ((seconds = digits(text, at, 2)) < 0)
            return -1;
    }
    // The text must end right after the last field; "24:00" and "24:00:00" are the only hour-24
    // times allowed, giving 86400, the end of the day.
    if (at != text.size() || minutes > 59 || seconds > 59 || hours > 24 || (hours == 24 && minutes + seconds > 0))
        return -1;
    return qint64(hours) * 3600 + minutes * 60 + seconds;
}

Time timeOf(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return {};
    if (value.isDouble())
        return epochOf(value.toDouble());
    if (!value.isString())
        return {Time::Invalid};
    const QString text = value.toString().trimmed();
    // Texts over 32 characters are refused before any parsing.
    if (text.isEmpty() || text.size() > 32)
        return {Time::Invalid};
    // Seconds (or milliseconds) as a string.
    bool number = false;
    // A numeric string goes the way of a JSON number, millisecond rule included.
    const double seconds = text.toDouble(&number);
    if (number)
        return epochOf(seconds);
    // Tried before the date form; a date fails here because at most two digits are read and no ':'
    // follows them.
    const qint64 clock = clockOf(text, 0);
    if (clock >= 0)
        return {Time::Clock, clock};
    // "2026-12-14 19:00" (or with a T), Beijing time.
    if (text.size() >= 16 && (text[10] == u' ' || text[10] == u'T')) {
        const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
        const qint64 time = clockOf(text, 11);
        if (date.isValid() && time >= 0)
            return {Time::Epoch, JsonGuideReader::beijingTime(date, int(time))};
    }
    return {Time::Invalid};
}

QJsonValue firstOf(const QJsonObject &object, std::initializer_list<QLatin1String> keys)
{
    // The first key present wins even when its value is null, so a null "title" hides a "name" and
    // the entry is skipped.
    for (QLatin1String key : keys) {
        const QJsonValue value = object.value(key);
        if (!value.isUndefined())
            return value;
    }
    return QJsonValue(QJsonValue::Undefined);
}

// A text field: the string, empty when missing; false when it is of another kind or too long.
bool textOf(const QJsonValue &value, QString &into, bool required)
{
    // Missing or null passes only for an optional field, and `into` is then left untouched.
    if (value.isUndefined() || value.isNull())
        return !required;
    if (!value.isString())
        return false;
    into = value.toString().trimmed();
    // Longer than TextLimit after trimming, or empty when required, fails the entry.
    return into.size() <= JsonGuideReader::TextLimit && (!required || !into.isEmpty());
}

// One entry of the list; false when it is skipped.
bool programmeOf(const QJsonValue &entry, QDate day, XmltvProgramme &p)
{
    if (!entry.isObject())
        return false;
    const QJsonObject object = entry.toObject();
    if (!textOf(firstOf(object, {QLatin1String("title"), QLatin1String("name")}), p.title, true)
        || !textOf(firstOf(object, {QLatin1String("desc"), QLatin1String("description")}), p.desc, false))
        return false;
    const Time start = timeOf(firstOf(object, {QLatin1String("st"), QLatin1String("start")}));
    const Time end = timeOf(firstOf(object, {QLatin1String("et"), QLatin1String("end"), QLatin1String("stop")}));
    // A start is required; a missing end is allowed and leaves p.stop untouched.
    if (start.kind == Time::None || start.kind == Time::Invalid || end.kind == Time::Invalid)
        return false;
    // A clock start is placed on the given day in Beijing time.
    p.start = start.kind == Time::Clock ? JsonGuideReader::beijingTime(day, int(start.value)) : start.value;
    if (end.kind == Time::Epoch) {
        // An absolute end not after the start skips the entry.
        if (end.value <= p.start)
            return false;
        p.stop = end.value;
    } else if (end.kind == Time::Clock) {
        // A clock end belongs to the start's day, or to the next one when it is not after the start.
        const qint64 startOfDay = p.start - (p.start + JsonGuideReader::BeijingOffset) % Day;
        qint64 stop = startOfDay + end.value;
        if (stop <= p.start)
            stop += Day;
        p.stop = stop;
    }
    return true;
}

} // namespace

qint64 JsonGuideReader::beijingTime(QDate day, int seconds)
{
    // Days since the Unix epoch times Day plus the seconds is the Beijing wall time as if it were
    // UTC; subtracting BeijingOffset turns it into true Unix seconds.
    return (day.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * Day + seconds - BeijingOffset;
}

QDate JsonGuideReader::beijingDate(qint64 now)
{
    const qint64 local = now + BeijingOffset;
    // Floor division, so a moment before the epoch falls on the earlier day instead of being
    // rounded toward zero.
    return QDate(1970, 1, 1).addDays(local >= 0 ? local / Day : (local - Day + 1) / Day);
}

JsonGuideReader::Result JsonGuideReader::read(const QByteArray &answer, const QString &name, QDate day,
                                              const QString &channel, const std::function<void(XmltvProgramme &&)> &programme)
{
    Result result;
    if (answer.size() > AnswerLimit) {
        // AnswerLimit >> 20 states the limit in units of 2^20 bytes.
        result.error = QStringLiteral("回答超过 %1 MB，没有读取。").arg(AnswerLimit >> 20);
        return result;
    }
    if (nesting(answer, DepthLimit) > DepthLimit) {
        result.error = QStringLiteral("回答嵌套超过 %1 层，没有读取。").arg(DepthLimit);
        return result;
    }
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(answer, &parsed);
    if (parsed.error != QJsonParseError::NoError) {
        result.error = QStringLiteral("回答不是 JSON（第 %1 个字节：%2）。").arg(parsed.offset).arg(parsed.errorString());
        return result;
    }
    QJsonArray entries;
    if (document.isArray()) {
        entries = document.array();
    } else {
        const QJsonObject top = document.object();
        // "epg_data" is looked for before "data"; a valid ISO "date" in the top object then
        // replaces the day asked for, which clock times are placed on.
        const QJsonValue list = firstOf(top, {QLatin1String("epg_data"), QLatin1String("data")});
        if (!list.isUndefined()) {
            // {"channel_name":…,"date":…,"epg_data":[…]} or {"channel":…,"data":[…]}
            if (!list.isArray()) {
                result.error = QStringLiteral("回答的节目列表不是数组。");
                return result;
            }
            entries = list.toArray();
            const QDate said = QDate::fromString(top.value(QLatin1String("date")).toString().trimmed(), Qt::ISODate);
            if (said.isValid())
                day = said;
        } else {
            // {"CCTV1":[…]}: the channel asked, by its name as given or in any case, or the only one.
            QJsonValue found = top.value(name);
            qsizetype lists = 0;
            QJsonValue only;
            for (auto it = top.constBegin(); it != top.constEnd(); ++it) {
                if (!it.value().isArray())
                    continue;
                ++lists;
                only = it.value();
                if (found.isUndefined() && it.key().compare(name, Qt::CaseInsensitive) == 0)
                    found = it.value();
            }
            if (found.isUndefined() && lists == 1)
                found = only;
            if (found.isUndefined()) {
                // No array at all means an unknown layout; arrays for other channels mean this
                // channel is missing.
                result.error = lists ? QStringLiteral("回答里没有频道“%1”。").arg(name) : QStringLiteral("回答不是认得的节目单格式。");
                return result;
            }
            if (!found.isArray()) {
                result.error = QStringLiteral("回答的节目列表不是数组。");
                return result;
            }
            entries = found.toArray();
        }
    }
    // From here on the answer counts as read, even if every entry is skipped.
    result.ok = true;
    for (const QJsonValue &entry : std::as_const(entries)) {
        // Entries past ProgrammesPerDay are counted as skipped without being parsed.
        if (result.programmes >= ProgrammesPerDay) {
            ++result.skipped;
            continue;
        }
        XmltvProgramme p;
        if (!programmeOf(entry, day, p)) {
            ++result.skipped;
            continue;
        }
        p.channel = channel;
        ++result.programmes;
        programme(std::move(p));
    }
    return result;
}
