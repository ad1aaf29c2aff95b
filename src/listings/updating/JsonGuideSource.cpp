/*
 * Builds and checks address templates for guides asked per channel and day. normalised() parses a
 * typed template with its placeholders swapped for plain marks, refuses placeholders in the scheme
 * or authority, then tries a hostile name through address() to prove the server stays fixed.
 * address() fills a template for one channel and day, and host() reads the server from it.
 */
#include "listings/updating/JsonGuideSource.h"

namespace {
const QString Name = QStringLiteral("{name}");
const QString Date = QStringLiteral("{date}");
// Stand-ins of unreserved characters, which QUrl keeps as they are in any part of an address.
const QString NameMark = QStringLiteral("orvinta-name-7c1e");
const QString DateMark = QStringLiteral("orvinta-date-7c1e");

QString encodedName(const QString &name)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(name));
}
} // namespace

bool JsonGuideSource::isTemplate(const QString &source)
{
    return (source.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
            || source.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
        && source.contains(Name);
}

QString JsonGuideSource::normalised(const QString &text)
{
    QString marked = text.trimmed();
    // Text already holding a mark is refused, because swapping the marks back would turn it into a
    // placeholder the user never typed.
    if (!isTemplate(marked) || marked.contains(NameMark) || marked.contains(DateMark))
        return {};
    marked.replace(Name, NameMark).replace(Date, DateMark);
    const QUrl url(marked, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()
        || url.host().contains(NameMark, Qt::CaseInsensitive) || url.host().contains(DateMark, Qt::CaseInsensitive)
        || url.authority().contains(NameMark, Qt::CaseInsensitive) || url.authority().contains(DateMark, Qt::CaseInsensitive))
        return {};
    // Two channels' addresses must reach the same server.
    const QUrl a = address(url.toString(QUrl::FullyEncoded).replace(NameMark, Name).replace(DateMark, Date),
                           QStringLiteral("a.b:c@d/e?f#g"), QDate(2000, 1, 1));
    // The trial name holds characters that would change the authority if left raw; the template is
    // refused when the trial address fails to parse or its scheme, host or port differ from the
    // template's.
    if (!a.isValid() || a.host() != url.host() || a.port() != url.port() || a.scheme() != url.scheme())
        return {};
    return url.toString(QUrl::FullyEncoded).replace(NameMark, Name).replace(DateMark, Date);
}

QUrl JsonGuideSource::address(const QString &source, const QString &name, QDate day)
{
    QString address = source;
    address.replace(Name, encodedName(name)).replace(Date, day.toString(Qt::ISODate));
    // StrictMode leaves a stray character as an invalid QUrl, which callers test with isValid().
    return QUrl(address, QUrl::StrictMode);
}

QString JsonGuideSource::host(const QString &source)
{
    // For a template that normalised() accepted, the name cannot reach the host, so any fixed name
    // yields the server.
    return address(source, QStringLiteral("x"), QDate(2000, 1, 1)).host();
}
