#pragma once
#include <QString>

#include <sqlite3.h>

// The user's own data (favourites, reminders, channel joins and splits, stream matches, group
// marks, the lines' checks and the line each channel played last) in a file of its own beside the guide's, attached to every connection as `user`. The
// guide's file is a cache that can be deleted and made again from the sources without losing
// any of it, and an import that holds the guide's file never keeps these writes waiting.
// Queries name these tables without their file: once a guide file of the older layout, which
// held them, is converted, they are found only here.
namespace userdata {
// The file beside a guide's: <folder>/<name>-user.sqlite.
QString pathFor(const QString &guidePath);
// Attaches the file (made when missing), makes its tables, and moves the user's rows out of a
// guide file of the older layout, once. False, with the reason, when the file cannot be used.
bool attach(sqlite3 *db, const QString &guidePath, QString *error);
} // namespace userdata
