#pragma once
#include "listings/reading/XmltvReader.h"
#include "listings/reading/XmltvRecords.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <functional>

// One answer of a JSON guide asked per channel and day, read into the records the XMLTV reader
// hands out. Two shapes are read:
//   {"channel_name":"CCTV1","date":"2026-12-14","epg_data":[{"start":"19:00","end":"19:30",
//    "title":"…","desc":"…"}, …]}   clock times in Beijing time (UTC+8) on that date; an end at
//                                   or before its start is the next day's;
//   {"CCTV1":[{"st":1765670400,"et":1765674000,"title":"…","desc":"…"}, …]}   keyed by channel,
//                                   Unix seconds (the wrapper {"channel":"CCTV1","data":[…]} too).
// Either kind of time is taken in either shape, numbers also as strings. A hostile answer gets
// nowhere: past AnswerLimit bytes or DepthLimit levels of nesting it is refused whole; an entry of
// the wrong type, without a usable start or title, or with a text past TextLimit is skipped and
// counted, and a channel's day keeps at most ProgrammesPerDay programmes, the rest counted too.
class JsonGuideReader
{
public:
    static constexpr qsizetype AnswerLimit = 4 * 1024 * 1024;
    static constexpr int DepthLimit = 16;
    static constexpr int ProgrammesPerDay = 500;
    static constexpr qsizetype TextLimit = XmltvReader::TextLimit;
    static constexpr qint64 BeijingOffset = 8 * 3600;

    // ok is false (with the reason, in Chinese) when the answer is refused whole; programmes and
    // skipped count its entries otherwise.
    using Result = XmltvReader::Result;

    // Reads the answer to the question for channel `name` on `day` (a Beijing date; an answer of
    // the first shape may name its own). Each programme goes to `programme` with `channel` as its
    // channel, in the answer's order.
    static Result read(const QByteArray &answer, const QString &name, QDate day, const QString &channel,
                       const std::function<void(XmltvProgramme &&)> &programme);

    // The Unix time of a Beijing clock time on a day.
    static qint64 beijingTime(QDate day, int seconds);
    // Today's date in Beijing at Unix time `now`.
    static QDate beijingDate(qint64 now);
};
