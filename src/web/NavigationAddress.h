#pragma once
#include <QString>
#include <QUrl>

// Turns an address as the program hands it over into the URL to load: web addresses, addresses
// without a scheme (opened as http://; "host:8080?x=1" is a host and port, not a scheme),
// file:/// addresses and plain local paths. Every web view implementation goes through it.
// An empty address gives an empty URL; an address that cannot be parsed throws Failure.
QUrl navigationUrl(const QString &address);
