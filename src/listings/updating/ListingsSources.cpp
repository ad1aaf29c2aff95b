#include "listings/updating/ListingsSources.h"

#include "profile/ProfileFile.h"

#include <QDir>
#include <QUrl>

namespace {
const QString File = QStringLiteral("\\UserSettings.dat");
const QString Section = QStringLiteral("XMLTV");
QString key(int n) { return QStringLiteral("SOURCE%1").arg(n); }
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

bool ListingsSources::store(const QStringList &sources, QString *why) const
{
    const ProfileFile profile(m_programDir, File);
    QList<std::pair<QString, QString>> entries;
    const int old = int(list().size());
    for (int n = 1; n <= std::max(old, int(sources.size())); ++n)
        entries.append({key(n), n <= sources.size() ? sources[n - 1] : QString()});
    ProfileFile::WriteFailure failure = ProfileFile::WriteFailure::None;
    if (profile.WriteValues(Section, entries, &failure))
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
    return ok && minutes >= 0 && minutes <= 24 * 60 ? minutes : DefaultReminderLeadMinutes;
}

bool ListingsSources::isWebAddress(const QString &source)
{
    return source.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
        || source.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

QString ListingsSources::normalised(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (isWebAddress(trimmed)) {
        const QUrl url(trimmed, QUrl::StrictMode);
        return url.isValid() && !url.host().isEmpty() ? url.toString(QUrl::FullyEncoded) : QString();
    }
    if (trimmed.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        const QUrl url(trimmed);
        return url.isLocalFile() ? QDir::cleanPath(url.toLocalFile()) : QString();
    }
    if (QDir::isAbsolutePath(trimmed))
        return QDir::cleanPath(trimmed);
    return {};
}
