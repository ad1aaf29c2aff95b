#pragma once
#include <QDate>
#include <QString>
#include <QUrl>

// A guide asked per channel and day (JSON guides of Chinese live-TV programs): the source is an
// http(s) address template holding {name} and {date}, as
// `http://host/epg?ch={name}&date={date}`. A source without {name} is an ordinary one.
class JsonGuideSource
{
public:
    // An http(s) address holding {name}.
    static bool isTemplate(const QString &source);
    // The template as the user typed it made one the program keeps: the address encoded around
    // its placeholders. Empty when it is no http(s) address with a host, or when a placeholder
    // stands in its scheme, host or port (a channel's name must not choose the server).
    static QString normalised(const QString &text);
    // The address that asks for channel `name` on `day`: the name percent-encoded as a query
    // value (every byte but ASCII letters, digits and -._~, so `+`, `&`, `#`, spaces and Chinese
    // are encoded, never raw), the day as YYYY-MM-DD.
    static QUrl address(const QString &source, const QString &name, QDate day);
    // The server a template asks, for the status texts.
    static QString host(const QString &source);
};
