/*
 * Keeps the listings sources in the profile's XMLTV section as SOURCE1, SOURCE2 and so on, each
 * with an optional hours offset (SOURCEn_OFFSET) and a space-separated list of guides asked for it
 * (SOURCEn_ASKED). Storing a new list rewrites every numbered key in one write, and the offset and
 * asked list follow a source by its text, so they move with it when the list is reordered. The
 * other getters read single settings and fall back to defaults when a value is missing or out of
 * range. normalised() turns typed addresses and paths into the form kept in the list.
 */
#include "listings/updating/ListingsSources.h"

#include "listings/updating/JsonGuideSource.h"
#include "profile/ProfileFile.h"

#include <QDir>
#include <QUrl>

#include <cmath>

namespace {
const QString File = QStringLiteral("\\UserSettings.dat");
const QString Section = QStringLiteral("XMLTV");
QString key(int n) { return QStringLiteral("SOURCE%1").arg(n); }
QString offsetKey(int n) { return QStringLiteral("SOURCE%1_OFFSET").arg(n); }
QString askedKey(int n) { return QStringLiteral("SOURCE%1_ASKED").arg(n); }
// A larger correction, either way, is read as none.
constexpr int MaxOffsetMinutes = 24 * 60;
} // namespace

ListingsSources::ListingsSources(QString programDir) : m_programDir(std::move(programDir)) {}

QStringList ListingsSources::list() const
{
    const ProfileFile profile(m_programDir, File);
    QStringList sources;
    // Numbered from 1 without gaps; the first empty key ends the list.
    for (int n = 1;; ++n) {
        const QString value = profile.ReadValue(Section, key(n), QString());
        if (value.isEmpty())
            break;
        sources << value;
    }
    return sources;
}

// Each source keeps the offset of the identical old source, and a new source gets 0 because
// indexOf gives -1: old [A,B] with [60,0] stored as [B,C,A] gives [0,0,60].
bool ListingsSources::store(const QStringList &sources, QString *why) const
{
    const QStringList old = list();
    const QList<int> oldOffsets = offsets();
    QList<int> kept;
    for (const QString &source : sources)
        kept << oldOffsets.value(old.indexOf(source), 0);
    return store(sources, kept, why);
}

bool ListingsSources::store(const QStringList &sources, const QList<int> &offsetMinutes, QString *why) const
{
    const ProfileFile profile(m_programDir, File);
    QList<std::pair<QString, QString>> entries;
    const QStringList oldList = list();
    QStringList asked;
    // The asked lists are read under their old numbers before anything is written, since a source
    // may now sit at another number.
    for (int n = 1; n <= oldList.size(); ++n)
        asked << profile.ReadValue(Section, askedKey(n), QString());
    const int old = int(oldList.size());
    // Numbers up to the longer of the two lists are written, so the keys past the new list's end
    // become empty and list() stops at the first of them.
    for (int n = 1; n <= std::max(old, int(sources.size())); ++n) {
        entries.append({key(n), n <= sources.size() ? sources[n - 1] : QString()});
        // An empty value leaves no correction behind, nor a key in a file without them.
        const int offset = n <= sources.size() ? offsetMinutes.value(n - 1, 0) : 0;
        if (offset != 0 || !profile.ReadValue(Section, offsetKey(n), QString()).isEmpty())
            entries.append({offsetKey(n), offsetText(offset)});
        // The answers stay with their playlist wherever it moves, and leave with it.
        const QString answered = n <= sources.size() ? asked.value(oldList.indexOf(sources[n - 1])) : QString();
        if (!answered.isEmpty() || !profile.ReadValue(Section, askedKey(n), QString()).isEmpty())
            entries.append({askedKey(n), answered});
    }
    ProfileFile::WriteFailure failure = ProfileFile::WriteFailure::None;
    // All keys go in one call; on failure `why` gets the profile's description of it.
    if (profile.WriteValues(Section, entries, &failure))
        return true;
    if (why)
        *why = ProfileFile::describe(failure);
    return false;
}

QList<int> ListingsSources::offsets() const
{
    const ProfileFile profile(m_programDir, File);
    QList<int> offsets;
    for (int n = 1; n <= list().size(); ++n)
        offsets << offsetFrom(profile.ReadValue(Section, offsetKey(n), QString()));
    return offsets;
}

int ListingsSources::offsetOf(const QString &source) const
{
    // A source not in the list has offset 0.
    return offsets().value(list().indexOf(source), 0);
}

QString ListingsSources::offsetText(int minutes)
{
    if (minutes == 0)
        return {};
    // Whole hours print without a fraction and half hours with one: 330 gives "+5.5", -480 gives
    // "-8", -330 gives "-5.5".
    const QString hours = minutes % 60 ? QString::number(std::abs(minutes) / 60.0, 'f', 1) : QString::number(std::abs(minutes) / 60);
    return (minutes < 0 ? QStringLiteral("-") : QStringLiteral("+")) + hours;
}

int ListingsSources::offsetFrom(const QString &text)
{
    // Hours, whole or half: "+8", "-5.5", "8"; anything else is no correction.
    bool ok = false;
    const double hours = text.trimmed().toDouble(&ok);
    const double halves = hours * 2;
    if (!ok || halves != std::floor(halves) || std::abs(hours) * 60 > MaxOffsetMinutes)
        return 0;
    return int(halves) * 30;
}

QStringList ListingsSources::guidesAsked(const QString &playlist) const
{
    // indexOf's -1 becomes 0, which means the playlist is not a source.
    const int n = int(list().indexOf(playlist)) + 1;
    if (n == 0)
        return {};
    const ProfileFile profile(m_programDir, File);
    return profile.ReadValue(Section, askedKey(n), QString()).split(u' ', Qt::SkipEmptyParts);
}

bool ListingsSources::addGuidesAsked(const QString &playlist, const QStringList &guides, QString *why) const
{
    const int n = int(list().indexOf(playlist)) + 1;
    if (n == 0) {
        if (why)
            *why = QStringLiteral("“%1”不是节目单来源。").arg(playlist);
        return false;
    }
    // New guides join the kept ones in order, each at most once.
    QStringList asked = guidesAsked(playlist);
    // Kept addresses are whole http(s) addresses, encoded: never a space within one.
    for (const QString &guide : guides) {
        // Normalising lets one address typed two ways match; an empty result or a local path fails
        // isWebAddress and is not kept.
        const QString kept = normalised(guide);
        if (isWebAddress(kept) && !asked.contains(kept))
            asked << kept;
    }
    const ProfileFile profile(m_programDir, File);
    ProfileFile::WriteFailure failure = ProfileFile::WriteFailure::None;
    // Only this source's ASKED key is written.
    if (profile.WriteValues(Section, {{askedKey(n), asked.join(u' ')}}, &failure))
        return true;
    if (why)
        *why = ProfileFile::describe(failure);
    return false;
}

int ListingsSources::reminderLeadMinutes() const
{
    const ProfileFile profile(m_programDir, File);
    bool ok = false;
    const int minutes = profile.ReadValue(Section, QStringLiteral("REMINDMINUTES"), QString()).trimmed().toInt(&ok);
    // 0 to 24 hours in minutes is accepted; anything else gives the default.
    return ok && minutes >= 0 && minutes <= 24 * 60 ? minutes : DefaultReminderLeadMinutes;
}

int ListingsSources::updateHours() const
{
    const ProfileFile profile(m_programDir, File);
    bool ok = false;
    const int hours = profile.ReadValue(Section, QStringLiteral("UPDATEHOURS"), QString()).trimmed().toInt(&ok);
    // 1 to 168 hours (a week) is accepted.
    return ok && hours >= 1 && hours <= 168 ? hours : DefaultUpdateHours;
}

int ListingsSources::jsonGuideDays() const
{
    const ProfileFile profile(m_programDir, File);
    bool ok = false;
    const int days = profile.ReadValue(Section, QStringLiteral("JSONDAYS"), QString()).trimmed().toInt(&ok);
    return ok && days >= 0 && days <= MaxJsonGuideDays ? days : DefaultJsonGuideDays;
}

ListingsSources::DiskLimits ListingsSources::diskLimits() const
{
    const ProfileFile profile(m_programDir, File);
    DiskLimits limits;
    // Megabytes become bytes by shifting 20 bits; the 2^24 cap keeps the result within 2^44, far
    // inside qint64. A missing or invalid value leaves the field's default.
    auto megabytes = [&](const char *key, qint64 &into) {
        bool ok = false;
        const qint64 value = profile.ReadValue(Section, QString::fromLatin1(key), QString()).trimmed().toLongLong(&ok);
        if (ok && value >= 0 && value <= (qint64(1) << 24))
            into = value << 20;
    };
    megabytes("MAXDOWNLOADMB", limits.maxDownloadBytes);
    megabytes("MINFREEMB", limits.minFreeBytes);
    return limits;
}

bool ListingsSources::isWebAddress(const QString &source)
{
    return source.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
        || source.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

QString ListingsSources::normalised(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Templates are web addresses too, so they are tested first, because their placeholders need
    // the template's own encoding.
    if (JsonGuideSource::isTemplate(trimmed))
        return JsonGuideSource::normalised(trimmed);
    if (isWebAddress(trimmed)) {
        const QUrl url(trimmed, QUrl::StrictMode);
        // An address that does not parse or has no host gives empty, which means refused.
        return url.isValid() && !url.host().isEmpty() ? url.toString(QUrl::FullyEncoded) : QString();
    }
    if (trimmed.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        const QUrl url(trimmed);
        // A file: URL becomes a cleaned local path; one that is not a local file gives empty.
        return url.isLocalFile() ? QDir::cleanPath(url.toLocalFile()) : QString();
    }
    if (QDir::isAbsolutePath(trimmed))
        return QDir::cleanPath(trimmed);
    // A relative path or any other text is refused.
    return {};
}
