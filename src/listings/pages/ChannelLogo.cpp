#include "listings/pages/ChannelLogo.h"

#include "listings/pages/OwnAddress.h"

namespace pagepart {

QString withLogo(const ChannelLogoLookup &logos, const QString &channel, const QString &name, const QString &nameHtml)
{
    const QString id = logos ? logos(channel) : QString();
    if (id.isEmpty())
        return nameHtml;
    // A fixed box, whatever the picture's shape, so that rows keep their height.
    return QStringLiteral("<img class=\"logo\" src=\"%1\" alt=\"%2\" width=\"32\" height=\"24\" "
                          "style=\"object-fit:contain;vertical-align:middle;margin-right:.3em\">%3")
        .arg(QString::fromUtf8(OwnAddress::of(LogoRequest{id}).toEncoded()).toHtmlEscaped(), name.toHtmlEscaped(), nameHtml);
}

} // namespace pagepart
