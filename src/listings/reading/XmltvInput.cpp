/*
 * Turns a device's bytes into document pieces, passing plain bytes through and inflating gzip ones
 * a chunk at a time. On its first call, next() reads until two bytes are in hand, keeps them in
 * m_raw and sets up zlib only if they are the gzip magic. Later calls either read the device
 * directly or go to inflateNext, which feeds the inflater from m_raw or the device. At each
 * member's end, nextMember decides from the leftover bytes whether reading goes on. An error is
 * stored in m_error and ends the stream with an empty piece.
 */
#include "listings/reading/XmltvInput.h"

#include <QIODevice>

#include <cstring>
#include <utility>

namespace {
constexpr qint64 ChunkSize = 64 * 1024;
}

XmltvInput::~XmltvInput()
{
    if (m_inflating)
        inflateEnd(&m_zip);
}

QByteArray XmltvInput::next()
{
    if (!m_started) {
        m_started = true;
        // Two bytes at least tell gzip, however the device hands them out.
        while (m_raw.size() < 2) {
            const QByteArray piece = readRaw();
            if (piece.isEmpty())
                break;
            m_raw += piece;
        }
        // 16 + MAX_WBITS makes zlib expect and check a gzip header and trailer.
        if (m_raw.size() >= 2 && uchar(m_raw[0]) == 0x1f && uchar(m_raw[1]) == 0x8b) {
            std::memset(&m_zip, 0, sizeof m_zip);
            if (inflateInit2(&m_zip, 16 + MAX_WBITS) != Z_OK) {
                m_error = QStringLiteral("无法解压缩。");
                return {};
            }
            m_inflating = true;
        } else {
            // Plain input hands back the sniffed bytes first, then raw reads.
            return std::exchange(m_raw, {});
        }
    }
    if (!m_inflating)
        return readRaw();
    return m_finished ? QByteArray() : inflateNext();
}

QByteArray XmltvInput::readRaw()
{
    QByteArray piece = m_device.read(ChunkSize);
    m_consumed += piece.size();
    // An empty read at the device's end is the normal finish; anywhere else it is a read failure.
    if (piece.isEmpty() && !m_device.atEnd() && m_error.isEmpty())
        m_error = QStringLiteral("读取失败：%1").arg(m_device.errorString());
    return piece;
}

void XmltvInput::setInput(QByteArray bytes)
{
    m_input = std::move(bytes);
    // zlib points into m_input, which must outlive each inflate call that still has input.
    m_zip.next_in = reinterpret_cast<Bytef *>(m_input.data());
    m_zip.avail_in = uInt(m_input.size());
}

bool XmltvInput::nextMember()
{
    // Bytes after a member's end, plus any buffered raw bytes, decide what follows.
    QByteArray rest(reinterpret_cast<const char *>(m_zip.next_in), qsizetype(m_zip.avail_in));
    rest += std::exchange(m_raw, {});
    while (rest.size() < 2) {
        const QByteArray piece = readRaw();
        if (piece.isEmpty())
            break;
        rest += piece;
    }
    // A zero byte first is taken as padding and ends the stream quietly.
    if (!m_error.isEmpty() || rest.isEmpty() || rest[0] == '\0')
        return false;
    if (rest.size() == 1) {
        m_error = QStringLiteral("压缩数据之后多出 1 个字节，它既不是填充也不是新的压缩数据。");
        return false;
    }
    if (uchar(rest[0]) != 0x1f || uchar(rest[1]) != 0x8b)
        return false; // trailing garbage, ignored as gzip -d does
    if (inflateReset(&m_zip) != Z_OK) {
        m_error = QStringLiteral("压缩数据损坏。");
        return false;
    }
    setInput(std::move(rest));
    return true;
}

QByteArray XmltvInput::inflateNext()
{
    QByteArray out(ChunkSize, Qt::Uninitialized);
    for (;;) {
        if (m_memberEnded) {
            m_memberEnded = false;
            if (!nextMember()) {
                m_finished = true;
                return {};
            }
        }
        if (m_zip.avail_in == 0) {
            if (m_raw.isEmpty())
                m_raw = readRaw();
            if (m_raw.isEmpty()) {
                if (m_error.isEmpty())
                    m_error = QStringLiteral("压缩数据不完整（文件被截断）。");
                return {};
            }
            setInput(std::exchange(m_raw, {}));
        }
        m_zip.next_out = reinterpret_cast<Bytef *>(out.data());
        m_zip.avail_out = uInt(out.size());
        const int status = inflate(&m_zip, Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            m_memberEnded = true;
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
            m_error = QStringLiteral("压缩数据损坏。");
            return {};
        }
        const qsizetype produced = out.size() - qsizetype(m_zip.avail_out);
        // With no output the loop goes on, so an empty piece means only the end or an error.
        if (produced > 0) {
            out.truncate(produced);
            return out;
        }
    }
}
