#pragma once
#include <QByteArray>

// What the program's scheme answers an address with: a page, or a picture one of them shows.
struct OwnReply
{
    // A page's HTML converts, so that a function of pages serves as one of replies.
    OwnReply(QByteArray content = {}, QByteArray contentType = "text/html")
        : body(std::move(content)), type(std::move(contentType)) {}
    QByteArray body;
    QByteArray type;
};
