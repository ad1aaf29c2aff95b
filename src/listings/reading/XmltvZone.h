#pragma once
#include <QByteArrayView>
#include <QTimeZone>

#include <optional>

// The zone of an XMLTV time: an offset within ±14 hours ("+0800", "+08", "+08:00"), a common
// abbreviation with its fixed offset ("BST", "CST" as China), or a name the system's zone
// database lists ("Asia/Shanghai"). A zone text is only ever looked up as a name, never read as
// a path or a POSIX rule: a guide file must not make the program open files of its choosing.
class XmltvZone
{
public:
    static std::optional<XmltvZone> parse(QByteArrayView text);

    // Unix seconds of a local date and time (valid ones) in this zone.
    qint64 toSecsSinceEpoch(QDate date, QTime time) const;

private:
    int m_offset = 0; // seconds east of UTC when there is no named zone
    QTimeZone m_named;
    bool m_isNamed = false;
};
