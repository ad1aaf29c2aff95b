#pragma once
#include <QByteArrayView>

#include <optional>

// An XMLTV time: "YYYYMMDDhhmmss" or an initial part of it (down to the year), then an optional
// zone (an offset, an abbreviation or a zone name: XmltvZone), as Unix seconds. A time without a
// zone is UTC. Nothing else is a time: empty, bad digits, impossible dates, unknown zones give nothing.
std::optional<qint64> parseXmltvTime(QByteArrayView text);
