#pragma once
#include <QString>

// The frame of every page the program makes itself, the guide's pages and the failure page: the
// head with the page's language, character set, content security policy and title (escaped
// here), the program's fonts and the page's own style rules, then its body.
QString pageShell(const QString &title, const QString &policy, const QString &style, const QString &body);
