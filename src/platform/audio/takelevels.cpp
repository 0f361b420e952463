/*
 * Measures each piece of take audio on the sound server's thread and keeps its levels in atomics,
 * so the UI can read them without locks.
 */
#include "platform/audio/takelevels.h"

#include <QtEndian>

#include <cmath>
#include <limits>

namespace {

void raiseTo(std::atomic<int> &value, int level)
{
    int seen = value.load();
    // Retries only while the new level is still higher: a failed exchange reloads seen, so a
    // higher value stored by another thread ends the loop.
    while (level > seen && !value.compare_exchange_weak(seen, level)) {
    }
}

} // namespace

void TakeLevels::add(const char *data, qint64 size, int bitsPerSample)
{
    int peak = 0;
    qint64 clipped = 0;
    if (bitsPerSample == 8) {
        const auto *p = reinterpret_cast<const unsigned char *>(data);
        for (qint64 i = 0; i < size; ++i) {
            const int v = int(p[i]) - 128;
            // 8-bit samples are scaled by 256 into 16-bit units: byte 0 gives -128, a level of
            // 32768, which is full scale.
            const int level = v < 0 ? -v * 256 : v * 256;
            peak = qMax(peak, level);
            clipped += (p[i] == 0 || p[i] == 255) ? 1 : 0;
        }
    } else if (bitsPerSample == 16) {
        for (qint64 i = 0; i + 1 < size; i += 2) {
            const int v = qFromLittleEndian<qint16>(data + i);
            peak = qMax(peak, v < 0 ? -v : v);
            clipped += (v == 32767 || v == -32768) ? 1 : 0;
        }
    } else {
        return;
    }
    raiseTo(m_peak, peak);
    raiseTo(m_recent, peak);
    if (clipped)
        m_clipped += clipped;
}

void TakeLevels::reset()
{
    m_peak = 0;
    m_clipped = 0;
    m_recent = -1;
}

double TakeLevels::toDbfs(int level)
{
    if (level <= 0)
        return -std::numeric_limits<double>::infinity();
    return 20.0 * std::log10(double(level) / FullScale);
}
