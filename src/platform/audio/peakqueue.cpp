/*
 * A fixed ring of Capacity peaks behind one mutex, shared by the measuring thread and the showing
 * thread. The slots used are m_head through m_head + m_count - 1, taken modulo Capacity.
 */
#include "platform/audio/peakqueue.h"

#include <QMutexLocker>

#include <utility>

void PeakQueue::push(int peak)
{
    QMutexLocker lock(&m_mutex);
    // When the ring is full, the oldest peak is dropped by advancing the head. For example, with
    // head 3 and count 16, head becomes 4 and count 15, and the new peak goes to slot (4 + 15) %
    // 16 = 3, the slot just freed.
    if (m_count == Capacity) {
        m_head = (m_head + 1) % Capacity;
        --m_count;
    }
    m_peaks[size_t((m_head + m_count) % Capacity)] = peak;
    ++m_count;
    // The notice runs with the lock held, so a notice that called back into the queue would
    // deadlock on the mutex.
    if (m_notice)
        m_notice();
}

int PeakQueue::take(std::span<int> peaks)
{
    QMutexLocker lock(&m_mutex);
    int moved = 0;
    // Stops at whichever runs out first, the queued peaks or the room in peaks; an empty span
    // moves nothing.
    while (m_count > 0 && size_t(moved) < peaks.size()) {
        peaks[size_t(moved++)] = m_peaks[size_t(m_head)];
        m_head = (m_head + 1) % Capacity;
        --m_count;
    }
    return moved;
}

void PeakQueue::clear()
{
    QMutexLocker lock(&m_mutex);
    // Drops the queued peaks without calling the notice and leaves the notice set.
    m_head = 0;
    m_count = 0;
}

void PeakQueue::setNotice(std::function<void()> notice)
{
    QMutexLocker lock(&m_mutex);
    m_notice = std::move(notice);
}

void PeakQueue::tell()
{
    QMutexLocker lock(&m_mutex);
    if (m_notice)
        m_notice();
}
