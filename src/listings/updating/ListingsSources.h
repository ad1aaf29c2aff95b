#pragma once
#include <QString>
#include <QStringList>

// The user's XMLTV sources: web addresses or local files, kept in UserSettings.dat, section
// XMLTV, keys SOURCE1, SOURCE2, … in order, the first the highest; a source's time correction
// beside it as SOURCE1_OFFSET=+8 (hours, halves as +5.5), missing when there is none; and in the
// same section REMINDMINUTES, how long before a programme its reminder comes. A playlist's guide
// addresses that the user was asked to add are kept beside it too (SOURCE1_ASKED, separated by
// spaces), so that they are not offered again; they follow the playlist through the list's changes.
class ListingsSources
{
public:
    explicit ListingsSources(QString programDir);

    QStringList list() const;
    // Stores the whole list; false (with the reason) when the file could not take it. A source
    // still in the list keeps its correction.
    bool store(const QStringList &sources, QString *why = nullptr) const;

    // The sources' time corrections in minutes, in the order of list(): whole or half hours
    // within a day either way, 0 for a missing or unreadable one.
    QList<int> offsets() const;
    int offsetOf(const QString &source) const;
    // Stores the list with its corrections.
    bool store(const QStringList &sources, const QList<int> &offsetMinutes, QString *why = nullptr) const;
    static QString offsetText(int minutes);
    static int offsetFrom(const QString &text);

    // The guides of a playlist's header that the user has answered for (added or declined), and
    // more of them added; false (with the reason) when the file could not take it, or the
    // playlist is no source.
    QStringList guidesAsked(const QString &playlist) const;
    bool addGuidesAsked(const QString &playlist, const QStringList &guides, QString *why = nullptr) const;

    // Minutes from 0 to a day; 5 when the key is missing or holds no such number.
    int reminderLeadMinutes() const;
    static constexpr int DefaultReminderLeadMinutes = 5;

    // How many days after today a guide asked per channel and day is asked for (JSONDAYS, 0 to
    // 14): yesterday, today and that many more; 2 when the key is missing or holds no such number.
    int jsonGuideDays() const;
    // How often, in hours, a source is brought up to date while the program runs (UPDATEHOURS,
    // 1 to 168; 12 when missing or no such number).
    int updateHours() const;
    static constexpr int DefaultUpdateHours = 12;
    static constexpr int DefaultJsonGuideDays = 2;
    static constexpr int MaxJsonGuideDays = 14;

    // How large one source's download may grow (MAXDOWNLOADMB, megabytes; the default holds a
    // guide of 2,000,000 programmes) and how much of the disk a download or an import leaves
    // free at least (MINFREEMB); the defaults when a key is missing or holds no such number.
    struct DiskLimits
    {
        qint64 maxDownloadBytes = 2048ll << 20;
        qint64 minFreeBytes = 64ll << 20;
    };
    DiskLimits diskLimits() const;

    // A source as the user gave it, made into one the program keeps: an http(s) address, an
    // address template of a guide asked per channel and day (JsonGuideSource) or an absolute
    // local path (a file: URL becomes its path). Empty when it is none of them.
    static QString normalised(const QString &text);
    static bool isWebAddress(const QString &source);

private:
    QString m_programDir;
};
