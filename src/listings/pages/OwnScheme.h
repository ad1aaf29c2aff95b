#pragma once
#include <QLatin1StringView>

// The program's own scheme, of its pages and its actions: the one place its name is written. It
// lives with the pages, the lowest layer that makes such addresses; the web view registers it.
inline constexpr char OwnSchemeName[] = "orvinta";
inline constexpr QLatin1StringView OwnScheme{OwnSchemeName};
