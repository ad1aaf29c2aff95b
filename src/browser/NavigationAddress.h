#pragma once
#include <QString>
#include <QUrl>

// Turns an address as the program hands it over into the URL to load: web addresses, addresses
// without a scheme (opened as http://), file:/// addresses and plain local paths.
// An empty address gives an empty URL; an address that cannot be parsed throws Failure.
QUrl navigationUrl(const QString &address);
