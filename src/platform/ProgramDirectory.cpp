/*
 * Strips leading slashes and backslashes from the name and trailing slashes from the directory,
 * then joins the two with one "/": ("/opt/p/", "\a.ini") gives "/opt/p/a.ini".
 */
#include "platform/ProgramDirectory.h"

QString programFile(const QString &programDir, const QString &backslashName)
{
    QString name = backslashName;
    while (name.startsWith(u'\\') || name.startsWith(u'/'))
        name.remove(0, 1);
    QString dir = programDir;
    while (dir.size() > 1 && dir.endsWith(u'/'))
        dir.chop(1);
    return dir + u'/' + name;
}
