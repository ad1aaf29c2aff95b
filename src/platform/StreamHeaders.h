#pragma once
#include <QList>
#include <QString>
#include <QStringView>

#include <utility>

// The HTTP headers a stream asks for (a playlist's user agent, referrer and others), handed to the
// media player with its address.
struct StreamHeaders
{
    QString userAgent;
    QString referrer;
    QList<std::pair<QString, QString>> others; // name, value; in the playlist's order

    // No stream needs more; a list that asks for more could push a player's command line past
    // what the system takes.
    static constexpr qsizetype MaxOthers = 32;
    static constexpr qsizetype MaxBytes = 8 * 1024;

    bool isEmpty() const { return userAgent.isEmpty() && referrer.isEmpty() && others.isEmpty(); }
    // The characters of every name and value.
    qsizetype size() const;
    bool overLimits() const { return others.size() > MaxOthers || size() > MaxBytes; }
    // Why these cannot be sent: more or longer than the limits, a name that is not an HTTP token,
    // a line break or other control character in a value. Empty when they can.
    QString problem() const;

    friend bool operator==(const StreamHeaders &, const StreamHeaders &) = default;
};

// A character that has no place in an address or a header: C0 and C1 controls, line and paragraph
// separators, and the marks that turn text around (they make one address look like another).
bool hasControlCharacter(QStringView text);
// A header name as HTTP allows it (a token: letters, digits and !#$%&'*+-.^_`|~).
bool isHeaderName(QStringView name);
