#include "listings/reading/XmltvZone.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr int MaxOffset = 14 * 3600;

struct Abbreviation
{
    const char *name;
    int minutes; // east of UTC
};

// The abbreviations guide files use, each with one fixed meaning whatever the date. Where one
// stands for several zones, the meaning a Chinese viewer's guide has: CST is China Standard Time
// (China has had no summer time since 1991, so CDT stays US Central Daylight), IST is India.
constexpr std::array<Abbreviation, 49> Abbreviations{{
    {"UTC", 0}, {"UT", 0}, {"GMT", 0}, {"Z", 0},
    {"WET", 0}, {"WEST", 60}, {"BST", 60}, {"IST", 330},
    {"CET", 60}, {"CEST", 120}, {"MET", 60}, {"MEST", 120}, {"MEZ", 60}, {"MESZ", 120},
    {"EET", 120}, {"EEST", 180}, {"MSK", 180},
    {"PKT", 300}, {"ICT", 420}, {"WIB", 420},
    {"CST", 480}, {"HKT", 480}, {"SGT", 480}, {"MYT", 480}, {"PHT", 480}, {"AWST", 480},
    {"JST", 540}, {"KST", 540}, {"ACST", 570}, {"ACDT", 630}, {"AEST", 600}, {"AEDT", 660},
    {"NZST", 720}, {"NZDT", 780},
    {"HST", -600}, {"AKST", -540}, {"AKDT", -480},
    {"PST", -480}, {"PDT", -420}, {"MST", -420}, {"MDT", -360}, {"CDT", -300},
    {"EST", -300}, {"EDT", -240}, {"AST", -240}, {"ADT", -180}, {"NST", -210}, {"NDT", -150},
    {"BRT", -180},
}};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int twoDigits(QByteArrayView text, qsizetype at)
{
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// "+HH", "+HHMM" or "+HH:MM" (or "-"), within ±14 hours.
std::optional<int> numericOffset(QByteArrayView text)
{
    if (text.size() < 3 || (text[0] != '+' && text[0] != '-'))
        return std::nullopt;
    const QByteArrayView rest = text.sliced(1);
    QByteArray digits;
    if (rest.size() == 2 || rest.size() == 4)
        digits = rest.toByteArray();
    else if (rest.size() == 5 && rest[2] == ':')
        digits = rest.first(2).toByteArray() + rest.sliced(3).toByteArray();
    else
        return std::nullopt;
    if (!std::all_of(digits.cbegin(), digits.cend(), isDigit))
        return std::nullopt;
    const int hours = twoDigits(digits, 0);
    const int minutes = digits.size() == 4 ? twoDigits(digits, 2) : 0;
    const int seconds = hours * 3600 + minutes * 60;
    if (minutes > 59 || seconds > MaxOffset)
        return std::nullopt;
    return text[0] == '-' ? -seconds : seconds;
}

// A name as the database spells them: segments of letters, digits, "_", "-", "+" (and ":" in
// Qt's "UTC+08:00") between single slashes; nothing that could climb out of the zone folder.
bool looksLikeZoneName(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 64 || text.front() == '/' || text.back() == '/')
        return false;
    qsizetype segmentStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '/') {
            const QByteArrayView segment = text.sliced(segmentStart, i - segmentStart);
            if (segment.isEmpty() || segment.front() == '.' || segment.front() == '-')
                return false;
            segmentStart = i + 1;
            continue;
        }
        const char c = text[i];
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c) || c == '_'
            || c == '-' || c == '+' || c == ':';
        if (!allowed)
            return false;
    }
    return true;
}

const QSet<QByteArray> &listedNames()
{
    static const QSet<QByteArray> names = [] {
        const QList<QByteArray> ids = QTimeZone::availableTimeZoneIds();
        return QSet<QByteArray>(ids.cbegin(), ids.cend());
    }();
    return names;
}

// The named zone of the last lookup on this thread: a guide names the same zone throughout.
QTimeZone namedZone(QByteArrayView name)
{
    thread_local QByteArray lastName;
    thread_local QTimeZone lastZone;
    if (lastName != name) {
        lastName = name.toByteArray();
        lastZone = QTimeZone(lastName);
    }
    return lastZone;
}

// The offset of an abbreviation in seconds east of UTC; nothing for any other text.
std::optional<int> abbreviationOffset(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 4)
        return std::nullopt;
    char upper[5] = {};
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= 'a' && c <= 'z')
            upper[i] = char(c - 32);
        else if (c >= 'A' && c <= 'Z')
            upper[i] = c;
        else
            return std::nullopt;
    }
    for (const Abbreviation &a : Abbreviations)
        if (std::strcmp(a.name, upper) == 0)
            return a.minutes * 60;
    return std::nullopt;
}

// A zone name of the system's database, told without touching a file.
bool isListedName(QByteArrayView text)
{
    return looksLikeZoneName(text) && listedNames().contains(text.toByteArray());
}

} // namespace

std::optional<XmltvZone> XmltvZone::parse(QByteArrayView text)
{
    XmltvZone zone;
    if (text.isEmpty())
        return zone;
    if (const auto offset = numericOffset(text)) {
        zone.m_offset = *offset;
        return zone;
    }
    if (const auto offset = abbreviationOffset(text)) {
        zone.m_offset = *offset;
        return zone;
    }
    if (!isListedName(text))
        return std::nullopt;
    zone.m_named = namedZone(text);
    if (!zone.m_named.isValid())
        return std::nullopt;
    zone.m_isNamed = true;
    return zone;
}

qint64 XmltvZone::toSecsSinceEpoch(QDate date, QTime time) const
{
    if (m_isNamed)
        return QDateTime(date, time, m_named).toSecsSinceEpoch();
    constexpr qint64 UnixEpochJulianDay = 2440588;
    return (date.toJulianDay() - UnixEpochJulianDay) * 86400 + time.msecsSinceStartOfDay() / 1000 - m_offset;
}
