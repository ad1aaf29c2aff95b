/*
 * Turns a device's bytes into numbered lines: fill() reads 64 KiB chunks, decode() settles the
 * encoding once from the first bytes and converts each chunk, and next() scans the decoded buffer
 * from m_pos for a line end. Text before m_pos is dropped only when the next chunk arrives, so the
 * buffer holds about one partial line plus one chunk. A line that outgrows the limit sets
 * m_skipping, which discards its text until its end is found.
 */
#include "listings/playlists/PlaylistLineReader.h"

#include <QIODevice>

namespace {
constexpr qint64 ChunkSize = 64 * 1024;
// Bytes beyond the first non-ASCII one needed to judge UTF-8 (a lone lead byte proves nothing).
constexpr qsizetype EnoughToJudge = 64;

bool isValidUtf8(QByteArrayView bytes)
{
    // Decodes into a throwaway string only to learn whether the decoder met an invalid sequence.
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8.decode(bytes));
    return !utf8.hasError();
}
} // namespace

PlaylistLineReader::PlaylistLineReader(QIODevice &device, qsizetype lineLimit) : m_device(device), m_limit(lineLimit) {}

QString PlaylistLineReader::decode(const QByteArray &bytes)
{
    // Once chosen, the decoder keeps its own state across chunks, so a character split between two
    // reads still decodes whole.
    if (m_decoder)
        return m_decoder->decode(bytes);
    // Bytes held back by an earlier call go in front of the new chunk.
    QByteArray pending = m_undecided + bytes;
    m_undecided.clear();
    // A byte-order mark is looked for only at the very start of the input, and it is stripped from
    // the text.
    if (!m_started) {
        m_started = true;
        if (pending.startsWith("\xef\xbb\xbf")) {
            m_decoder.emplace(QStringDecoder::Utf8);
            m_encoding = QStringLiteral("UTF-8");
            return m_decoder->decode(QByteArrayView(pending).sliced(3));
        }
        if (pending.startsWith("\xff\xfe") || pending.startsWith("\xfe\xff")) {
            m_decoder.emplace(pending.startsWith("\xff\xfe") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
            m_encoding = QStringLiteral("UTF-16");
            return m_decoder->decode(QByteArrayView(pending).sliced(2));
        }
    }
    qsizetype firstHigh = -1;
    for (qsizetype i = 0; i < pending.size(); ++i)
        if (uchar(pending[i]) >= 0x80) {
            firstHigh = i;
            break;
        }
    if (firstHigh < 0)
        return QString::fromLatin1(pending); // ASCII so far: the same in every candidate
    // Example: with 10 bytes from the first high one on and more input to come, those 10 wait in
    // m_undecided; at the end of input whatever there is gets judged.
    if (pending.size() - firstHigh < EnoughToJudge && !m_atEnd) {
        // Decode the ASCII before it, hold the rest back for more bytes.
        m_undecided = pending.mid(firstHigh);
        return QString::fromLatin1(pending.left(firstHigh));
    }
    // Only the bytes from the first high one are tested; the ASCII before them reads the same in
    // either encoding and is decoded along with them.
    const bool utf8 = isValidUtf8(QByteArrayView(pending).sliced(firstHigh));
    m_decoder.emplace(utf8 ? "UTF-8" : "GB18030");
    m_encoding = utf8 ? QStringLiteral("UTF-8") : QStringLiteral("GB18030");
    return m_decoder->decode(pending);
}

bool PlaylistLineReader::fill()
{
    if (m_atEnd)
        return false;
    const QByteArray bytes = m_device.read(ChunkSize);
    m_consumed += bytes.size();
    // Only an empty read ends the input; an empty read while the device is not at its end is
    // recorded as an error.
    if (bytes.isEmpty()) {
        if (!m_device.atEnd())
            m_error = QStringLiteral("读取失败：%1").arg(m_device.errorString());
        m_atEnd = true;
    }
    // Text before m_pos was already handed out; removing it here, once per chunk rather than once
    // per line, keeps the cost linear.
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    // On the last call (empty bytes, m_atEnd set) decode() judges and flushes any held-back bytes.
    m_buffer += decode(bytes);
    return true;
}

bool PlaylistLineReader::next(Line &line)
{
    for (;;) {
        const char16_t *data = reinterpret_cast<const char16_t *>(m_buffer.constData());
        const qsizetype size = m_buffer.size();
        qsizetype end = m_pos;
        while (end < size && data[end] != u'\n' && data[end] != u'\r')
            ++end;
        // A CR at the end of what has arrived may be the first half of a CR LF.
        const bool found = end < size && !(data[end] == u'\r' && end + 1 == size && !m_atEnd);
        if (found) {
            line.number = m_number++;
            // A line whose start was already dropped (m_skipping) is reported too long even when
            // its last piece is short.
            line.tooLong = m_skipping || end - m_pos > m_limit;
            line.text = line.tooLong ? QString() : m_buffer.mid(m_pos, end - m_pos);
            m_skipping = false;
            // CR LF is stepped over as one end; a lone CR or LF as one character.
            m_pos = end + ((data[end] == u'\r' && end + 1 < size && data[end + 1] == u'\n') ? 2 : 1);
            return true;
        }
        if (size - m_pos > m_limit) {
            // Too long already: drop what there is and the rest of the line as it comes.
            m_skipping = true;
            m_buffer.clear();
            m_pos = 0;
        }
        // At the end of input a last line with no line end is still returned; an empty remainder
        // ends the reading unless a skipped line is pending.
        if (!fill()) {
            if (m_pos >= m_buffer.size() && !m_skipping)
                return false;
            line.number = m_number++;
            line.tooLong = m_skipping;
            line.text = m_skipping ? QString() : m_buffer.mid(m_pos);
            m_skipping = false;
            m_buffer.clear();
            m_pos = 0;
            return true;
        }
    }
}
