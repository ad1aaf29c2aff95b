#pragma once
#include <QByteArray>
#include <QString>

#include <zlib.h>

class QIODevice;

// A guide file's bytes as they come, inflated when they are gzip. What follows a gzip stream is
// taken as gzip -d takes it: another member is read on, zero padding and other trailing bytes are
// ignored, a lone trailing byte is refused.
class XmltvInput
{
public:
    explicit XmltvInput(QIODevice &device) : m_device(device) {}
    ~XmltvInput();

    // The next piece of the document; empty at its end. On a read or inflate error, m_error says why.
    QByteArray next();

    qint64 consumed() const { return m_consumed; }
    const QString &error() const { return m_error; }

private:
    QByteArray readRaw();
    void setInput(QByteArray bytes);

    // After a member's end: true when another member follows and the inflater is set for it.
    bool nextMember();
    QByteArray inflateNext();

    QIODevice &m_device;
    bool m_started = false;
    bool m_inflating = false;
    bool m_memberEnded = false;
    bool m_finished = false;
    z_stream m_zip{};
    QByteArray m_raw;
    QByteArray m_input;
    qint64 m_consumed = 0;
    QString m_error;
};

