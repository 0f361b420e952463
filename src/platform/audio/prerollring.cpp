/*
 * Keeps the newest bytes of an input in a fixed ring and returns them oldest first. append()
 * copies data in and, once the ring is full, moves m_start past what it overwrites. m_appended
 * counts every byte offered, so takeFrom() can map an absolute offset onto the ring. take() then
 * unwraps the ring in two copies and empties it.
 */
#include "platform/audio/prerollring.h"

#include <cstring>

void PreRollRing::reset(qint64 capacityBytes, int frameBytes)
{
    const qint64 frame = qMax(1, frameBytes);
    // Rounds down to whole frames: 1001 bytes of 4-byte frames keeps 1000, and a negative capacity
    // keeps 0.
    m_buffer = QByteArray(qMax<qint64>(0, capacityBytes) / frame * frame, Qt::Uninitialized);
    m_start = 0;
    m_size = 0;
    m_appended = 0;
}

void PreRollRing::append(const char *data, qint64 size)
{
    const qint64 room = m_buffer.size();
    if (size > 0)
        m_appended += size;
    if (room == 0 || size <= 0)
        return;
    // Only the newest capacity bytes can stay.
    if (size >= room) {
        std::memcpy(m_buffer.data(), data + (size - room), size_t(room));
        m_start = 0;
        m_size = room;
        return;
    }
    qint64 end = (m_start + m_size) % room;
    const qint64 first = qMin(size, room - end);
    std::memcpy(m_buffer.data() + end, data, size_t(first));
    std::memcpy(m_buffer.data(), data + first, size_t(size - first));
    const qint64 overflow = qMax<qint64>(0, m_size + size - room);
    m_start = (m_start + overflow) % room;
    m_size = qMin(room, m_size + size);
}

QByteArray PreRollRing::take()
{
    QByteArray out(m_size, Qt::Uninitialized);
    const qint64 room = m_buffer.size();
    if (m_size > 0) {
        const qint64 first = qMin(m_size, room - m_start);
        std::memcpy(out.data(), m_buffer.constData() + m_start, size_t(first));
        std::memcpy(out.data() + first, m_buffer.constData(), size_t(m_size - first));
    }
    m_start = 0;
    m_size = 0;
    return out;
}

QByteArray PreRollRing::takeFrom(qint64 from)
{
    const qint64 oldest = m_appended - m_size;
    // Example: 1000 bytes appended and 400 held puts the oldest at offset 600. Then from = 700
    // skips 100, from = 100 skips none, and from = 2000 skips all 400.
    const qint64 skip = qBound<qint64>(0, from - oldest, m_size);
    m_start = m_buffer.isEmpty() ? 0 : (m_start + skip) % m_buffer.size();
    m_size -= skip;
    return take();
}
