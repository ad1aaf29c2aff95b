#pragma once
#include <QString>

#include <functional>

// A channel's logo beside its name on the guide's pages, when the cache holds one: the picture
// comes through the program's own scheme, so a page loads nothing from elsewhere.
namespace pagepart {

// The id of a channel's cached logo, or empty (no logo, or not fetched yet).
using ChannelLogoLookup = std::function<QString(const QString &channel)>;

// The channel's name as the page writes it (`nameHtml`, a link say), with the logo before it at a
// fixed small size and the name as its text; the name alone without a logo.
QString withLogo(const ChannelLogoLookup &logos, const QString &channel, const QString &name, const QString &nameHtml);

} // namespace pagepart
