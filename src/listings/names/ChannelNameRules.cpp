#include "listings/names/ChannelNameRules.h"

#include "listings/names/NameFolding.h"
#include "profile/ProfileLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace {
// A table is a few hundred lines; anything this large is not one.
constexpr qint64 MaxTableBytes = 4 * 1024 * 1024;
}

ChannelNameRules::ChannelNameRules(const QString &programDir)
{
    // Read first wins for the profile files; here every table counts and the last one wins, so
    // the program's own comes first and the user's after it.
    QStringList dirs = ProfileLocation(programDir).readDirectories();
    std::reverse(dirs.begin(), dirs.end());
    for (const QString &dir : dirs) {
        const QString path = QDir(dir).filePath(QString::fromUtf16(FileName));
        if (QFileInfo::exists(path))
            addTableFile(path);
    }
}

bool ChannelNameRules::addTableFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxTableBytes) {
        m_warnings << QStringLiteral("%1：无法读取频道别名表（%2）")
                          .arg(path, file.size() > MaxTableBytes ? QStringLiteral("文件过大") : file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // A table saved by an editor in the code page of the program's other data files.
    if (utf8.hasError())
        text = QStringDecoder("GB18030").decode(bytes);
    m_files << path;
    addTable(text, path);
    return true;
}

void ChannelNameRules::addTable(QStringView text, const QString &origin)
{
    QHash<QString, int> lineOf; // this table's names → the line that placed them
    int number = 0;
    for (QStringView line : text.split(u'\n')) {
        ++number;
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        QStringList keys;
        for (QStringView name : line.split(u'|'))
            if (const QString k = channelNameKey(name); !k.isEmpty() && !keys.contains(k))
                keys << k;
        if (keys.size() < 2) {
            m_warnings << QStringLiteral("%1 第 %2 行：至少要有两个不同的名字，以 | 分隔").arg(origin).arg(number);
            continue;
        }
        // A line whose first name is known adds to that name's channel.
        const QString channel = m_aliases.value(keys.front(), keys.front());
        for (const QString &k : keys) {
            const auto earlier = lineOf.constFind(k);
            if (earlier != lineOf.cend() && m_aliases.value(k) != channel)
                m_warnings << QStringLiteral("%1 第 %2 行：“%3”已在第 %4 行的频道里，移到本行的频道")
                                  .arg(origin).arg(number).arg(k).arg(*earlier);
            lineOf.insert(k, number);
            m_aliases.insert(k, channel);
        }
    }
}

QString ChannelNameRules::key(QStringView name) const
{
    const QString k = channelNameKey(name);
    return m_aliases.value(k, k);
}

QStringList ChannelNameRules::keys(const QStringList &names) const
{
    QStringList result;
    for (const QString &name : names)
        if (const QString k = key(name); !k.isEmpty() && !result.contains(k))
            result << k;
    return result;
}

bool ChannelNameRules::sameChannel(const QString &idA, const QStringList &namesA, const QString &idB,
                                   const QStringList &namesB) const
{
    if (!idA.isEmpty() && idA == idB)
        return true;
    const QStringList keysB = keys(namesB);
    for (const QString &k : keys(namesA))
        if (keysB.contains(k))
            return true;
    return false;
}
