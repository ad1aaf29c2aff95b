#include "web/NavigationAddress.h"

#include "platform/Failure.h"

#include <QRegularExpression>

namespace {
// The number the old web view raised for an address it could not take (E_FAIL).
constexpr int AddressFailure = -2147467259;

[[noreturn]] void refuse(const QString &address)
{
    throw Failure{AddressFailure, QStringLiteral("无法打开地址“%1”。").arg(address)};
}
} // namespace

QUrl navigationUrl(const QString &address)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return {};

    static const QRegularExpression driveLetter(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    // "host:8080", "localhost:8080?x=1": a port, not a scheme.
    static const QRegularExpression hostPort(QStringLiteral("^[^/:?#]+:\\d+([/?#]|$)"));

    QUrl url;
    if (text.startsWith(u'/') || text.startsWith(QStringLiteral("\\\\")) || driveLetter.match(text).hasMatch()) {
        // A plain local path; paths made the old way may use backslashes.
        QString path = text;
        if (path.startsWith(u'/'))
            path.replace(u'\\', u'/');
        url = QUrl::fromLocalFile(path);
    } else if (scheme.match(text).hasMatch() && !hostPort.match(text).hasMatch()) {
        url = QUrl(text, QUrl::TolerantMode);
    } else {
        url = QUrl(QStringLiteral("http://") + text, QUrl::TolerantMode);
    }

    const QString s = url.scheme();
    if (!url.isValid() || s.isEmpty()
        || ((s == u"http" || s == u"https" || s == u"ftp") && url.host().isEmpty()))
        refuse(address);
    return url;
}
