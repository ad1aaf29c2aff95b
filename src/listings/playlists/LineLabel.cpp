#include "listings/playlists/LineLabel.h"

namespace {
// A part of an address, not a name after it.
bool holdsAddressSyntax(QStringView label)
{
    for (QChar c : label)
        if (c == u'/' || c == u'?' || c == u'&' || c == u'=' || c == u'|')
            return true;
    return false;
}

// What an address never carries unencoded.
bool holdsNonAddressCharacter(QStringView label)
{
    for (QChar c : label) {
        const char16_t u = c.unicode();
        if (u <= 0x20 || u >= 0x7f || u == '"' || u == '<' || u == '>' || u == '\\' || u == '^' || u == '`' || u == '{'
            || u == '}')
            return true;
    }
    return false;
}

// The label at the end of `text`, from its last "$": where it starts, or -1.
qsizetype labelAt(QStringView text, bool strict)
{
    const qsizetype dollar = text.lastIndexOf(u'$');
    if (dollar <= 0)
        return -1;
    const QStringView label = text.mid(dollar + 1);
    if (holdsAddressSyntax(label))
        return -1;
    // An empty label is a stray "$" after the address.
    if (label.trimmed().isEmpty())
        return dollar;
    const qsizetype query = text.left(dollar).indexOf(u'?');
    if ((strict || query >= 0) && !holdsNonAddressCharacter(label))
        return -1;
    return dollar;
}
} // namespace

LineLabel::Split LineLabel::split(QStringView text)
{
    const qsizetype bar = text.indexOf(u'|');
    if (bar >= 0) {
        // After the headers, whose values are as free as a query's; else at the address's end.
        const QStringView headers = text.mid(bar);
        if (const qsizetype at = labelAt(headers, true); at >= 0)
            return {(text.left(bar).toString() + headers.left(at).toString()).trimmed(), headers.mid(at + 1).trimmed().toString()};
        const QStringView address = text.left(bar);
        if (const qsizetype at = labelAt(address, false); at >= 0)
            return {address.left(at).trimmed().toString() + headers.toString(), address.mid(at + 1).trimmed().toString()};
        return {text.trimmed().toString(), {}};
    }
    if (const qsizetype at = labelAt(text, false); at >= 0)
        return {text.left(at).trimmed().toString(), text.mid(at + 1).trimmed().toString()};
    return {text.trimmed().toString(), {}};
}

QString LineLabel::shown(const QString &label, int number)
{
    return label.isEmpty() ? QStringLiteral("线路 %1").arg(number) : label;
}
