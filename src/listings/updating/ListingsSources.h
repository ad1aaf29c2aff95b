#pragma once
#include <QString>
#include <QStringList>

// The user's XMLTV sources: web addresses or local files, kept in UserSettings.dat, section
// XMLTV, keys SOURCE1, SOURCE2, … in order; and in the same section REMINDMINUTES, how long
// before a programme its reminder comes.
class ListingsSources
{
public:
    explicit ListingsSources(QString programDir);

    QStringList list() const;
    // Stores the whole list; false (with the reason) when the file could not take it.
    bool store(const QStringList &sources, QString *why = nullptr) const;

    // Minutes from 0 to a day; 5 when the key is missing or holds no such number.
    int reminderLeadMinutes() const;
    static constexpr int DefaultReminderLeadMinutes = 5;

    // A source as the user gave it, made into one the program keeps: an http(s) address or an
    // absolute local path (a file: URL becomes its path). Empty when it is neither.
    static QString normalised(const QString &text);
    static bool isWebAddress(const QString &source);

private:
    QString m_programDir;
};
