#pragma once
#include <QString>

// A channel's name as guide files and the catalogue both spell it, reduced for comparison:
// full-width forms made ASCII, case folded, spaces, hyphens, dots and underscores dropped, and a
// trailing 高清/标清/HD/SD (quality, not channel) cut off. Names are then equal or not: CCTV5
// stays apart from CCTV5+ and CCTV1 from CCTV10.
QString channelKey(const QString &name);
