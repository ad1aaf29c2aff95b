#pragma once
#include <QString>

// A channel's name as guide files and the catalogue both spell it, reduced for comparison by the
// guide's name rules (listings/names/NameFolding.h): full-width forms, case, traditional
// characters, spaces, hyphens, dots and a trailing 高清/HD/频道/台 … aside. Names are then equal
// or not: CCTV5 stays apart from CCTV5+ and CCTV1 from CCTV10. The alias table
// (listings/names/ChannelNameRules.h) joins names these rules cannot.
QString channelKey(const QString &name);
