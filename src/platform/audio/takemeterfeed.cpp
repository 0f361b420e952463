#include "platform/audio/takemeterfeed.h"

#include <QtEndian>

#include <algorithm>

namespace {

constexpr qint64 MeterRate = 8000;

} // namespace

void TakeMeterFeed::setBlockBytes(int bytes)
{
    m_blockBytes = std::max(1, bytes);
}

void TakeMeterFeed::setWanted(bool wanted)
{
    if (m_wanted.exchange(wanted) == wanted)
        return;
    if (wanted)
        ++m_looks;
    else
        m_peaks.clear();
}

void TakeMeterFeed::begin(const WavFile::Format &format)
{
    m_bits = format.bitsPerSample;
    m_blockUnits = qint64(m_blockBytes.load()) * std::max(1, format.sampleRate);
    m_mixdown.reset(m_bits, std::max(1, format.channels));
    restartBlock();
    m_peaks.clear();
    if (!m_running.exchange(true))
        m_peaks.tell();
}

void TakeMeterFeed::end()
{
    if (m_running.exchange(false))
        m_peaks.tell();
}

void TakeMeterFeed::restartBlock()
{
    m_units = 0;
    m_peakSoFar = 0;
    m_mixdown.dropPartialFrame();
}

void TakeMeterFeed::add(const char *data, qint64 size)
{
    if (!m_running.load() || size <= 0)
        return;
    if (!m_wanted.load())
        return;
    // A block begun before nobody looked would join two moments of sound.
    if (const int looks = m_looks.load(); looks != m_blockLooks) {
        restartBlock();
        m_blockLooks = looks;
    }
    // Whole frames, one sample each (a frame cut off waits for the next piece).
    m_mixdown.mix(data, size, &m_mixed);
    const char *mono = m_mixed.constData();
    const qint64 monoSize = m_mixed.size();
    const int sampleBytes = m_bits == 8 ? 1 : 2;
    for (qint64 i = 0; i + sampleBytes <= monoSize; i += sampleBytes) {
        // The meter's 8-bit sample is the high byte of a 16-bit one.
        const int centred = m_bits == 8 ? int(quint8(mono[i])) - 128 : qFromLittleEndian<qint16>(mono + i) >> 8;
        const int level = centred < 0 ? -centred : centred;
        if (level > m_peakSoFar)
            m_peakSoFar = level;
        m_units += MeterRate;
        if (m_units >= m_blockUnits) {
            m_units -= m_blockUnits;
            m_peaks.push(m_peakSoFar);
            m_peakSoFar = 0;
        }
    }
}
