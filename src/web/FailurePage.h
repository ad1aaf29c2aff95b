#pragma once
#include <QString>
#include <QUrl>

// Why a page could not be shown, as far as the user can do something about it.
enum class LoadFailure { Other, NoSuchHost, Refused, TimedOut, Tls, BlockedPort, Crashed };

// The reason in the user's words.
QString loadFailureReason(LoadFailure failure);

// The page shown in place of one that failed: the reason, the address (a link that loads it
// again) and the engine's own text small below; and where the program has a page of its own for
// the same thing (the guide's page of a station whose site failed), a link to it first.
// Everything given is escaped.
QString failurePageHtml(LoadFailure failure, const QString &address, const QString &engineText,
                        const QUrl &ownPage = {}, const QString &ownPageText = {});
