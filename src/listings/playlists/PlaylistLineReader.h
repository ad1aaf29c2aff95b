#pragma once
#include <QString>
#include <QStringDecoder>

#include <optional>

class QIODevice;

// A playlist's text line by line as it streams in, in constant memory: the encoding is UTF-8
// (with or without a byte-order mark) unless the first bytes beyond ASCII are not valid UTF-8,
// then GB18030 (GBK's superset); UTF-16 with a byte-order mark is read too. Lines end in LF, CR
// LF or CR. A line longer than the limit is skipped and reported, not kept.
class PlaylistLineReader
{
public:
    struct Line
    {
        QString text;
        qint64 number = 0; // from 1
        bool tooLong = false;
    };

    PlaylistLineReader(QIODevice &device, qsizetype lineLimit);

    // The next line; false at the end of the input (or on a read error, see error()).
    bool next(Line &line);

    qint64 consumed() const { return m_consumed; }
    const QString &error() const { return m_error; }
    // The encoding decided on ("UTF-8", "GB18030", "UTF-16"); empty while the text is all ASCII.
    const QString &encoding() const { return m_encoding; }

private:
    bool fill();
    QString decode(const QByteArray &bytes);

    QIODevice &m_device;
    qsizetype m_limit;
    QString m_buffer;
    qsizetype m_pos = 0;
    qint64 m_number = 1;
    qint64 m_consumed = 0;
    bool m_atEnd = false;
    bool m_started = false;
    bool m_skipping = false;
    std::optional<QStringDecoder> m_decoder;
    QByteArray m_undecided; // bytes held back until there are enough to tell the encoding
    QString m_encoding;
    QString m_error;
};
