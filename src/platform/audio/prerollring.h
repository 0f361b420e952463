#pragma once

#include <QByteArray>
#include <QtGlobal>

// The last stretch of the input, kept in memory while nothing records: a ring of a fixed number of
// whole frames that the newest audio overwrites from its oldest end. Not thread-safe: the device
// guards it with the sound server's lock.
class PreRollRing
{
public:
    // Room for capacityBytes, cut to whole frames of frameBytes; 0 keeps nothing.
    void reset(qint64 capacityBytes, int frameBytes);
    void append(const char *data, qint64 size);
    // The audio held, oldest first, and the ring emptied.
    QByteArray take();
    // The same from byte from of everything appended since reset() on (from the oldest held when
    // that has gone).
    QByteArray takeFrom(qint64 from);
    qint64 size() const { return m_size; }
    // Bytes appended since reset(), kept or not.
    qint64 appended() const { return m_appended; }
    qint64 capacity() const { return m_buffer.size(); }

private:
    QByteArray m_buffer;
    qint64 m_start = 0; // where the oldest byte is
    qint64 m_size = 0;
    qint64 m_appended = 0;
};
