#pragma once
#include <QString>
#include <QtGlobal>

// The program's version numbers; the splash shows all three, the panel's version box two.
namespace version {
constexpr qint16 majorNumber = 2;
constexpr qint16 minorNumber = 2;
constexpr qint16 revisionNumber = 1;

// Major "." minor followed directly by the revision, plain decimal: 2, 2, 1 gives "2.21".
inline QString withRevision(int major, int minor, int revision)
{
    return QString::number(major) + u'.' + QString::number(minor) + QString::number(revision);
}

// Major "." minor: 2, 2 gives "2.2".
inline QString majorMinor(int major, int minor)
{
    return QString::number(major) + u'.' + QString::number(minor);
}
} // namespace version
