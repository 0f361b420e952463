#include "platform/audio/takemeterfeed.h"

#include "platform/audio/meterpeak.h"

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
    m_clipped = false;
    m_clipHeld = false;
    m_oddByte = -1;
    m_mixdown.dropPartialFrame();
}

void TakeMeterFeed::findClips(const char *data, qint64 size)
{
    // The piece's output begins with the frame held back from the last piece: a byte at offset b
    // here belongs to output sample (held + b) / frameBytes.
    m_clipSamples.clear();
    if (m_clipHeld)
        m_clipSamples.push_back(0);
    m_clipHeld = false;
    const qint64 held = m_mixdown.heldBytes();
    const int frameBytes = m_mixdown.inFrameBytes();
    const auto note = [&](qint64 offset) {
        const qint64 sample = (held + offset) / frameBytes;
        if (m_clipSamples.empty() || m_clipSamples.back() != sample)
            m_clipSamples.push_back(sample);
    };
    const int sampleBytes = m_bits == 8 ? 1 : 2;
    qint64 b = 0;
    if (m_oddByte >= 0) {
        // A 16-bit sample cut in two by the end of the last piece.
        const char sample[2] = {char(m_oddByte), data[0]};
        if (MeterPeak::isFullScale(sample, 16))
            note(-1);
        m_oddByte = -1;
        b = 1;
    }
    for (; b + sampleBytes <= size; b += sampleBytes) {
        if (MeterPeak::isFullScale(data + b, m_bits))
            note(b);
    }
    if (b < size)
        m_oddByte = quint8(data[b]);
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
    findClips(data, size);
    size_t nextClip = 0;
    // Whole frames, one sample each (a frame cut off waits for the next piece).
    m_mixdown.mix(data, size, &m_mixed);
    const char *mono = m_mixed.constData();
    const qint64 monoSize = m_mixed.size();
    const int sampleBytes = m_bits == 8 ? 1 : 2;
    for (qint64 i = 0; i + sampleBytes <= monoSize; i += sampleBytes) {
        // A full-scale sample in any channel of the frame marks its block.
        if (nextClip < m_clipSamples.size() && m_clipSamples[nextClip] == i / sampleBytes) {
            m_clipped = true;
            ++nextClip;
        }
        // The meter's 8-bit sample is the high byte of a 16-bit one.
        const int centred = m_bits == 8 ? int(quint8(mono[i])) - 128 : qFromLittleEndian<qint16>(mono + i) >> 8;
        const int level = centred < 0 ? -centred : centred;
        if (level > m_peakSoFar)
            m_peakSoFar = level;
        m_units += MeterRate;
        if (m_units >= m_blockUnits) {
            m_units -= m_blockUnits;
            m_peaks.push(m_peakSoFar | (m_clipped ? MeterPeak::Clipped : 0));
            m_peakSoFar = 0;
            m_clipped = false;
        }
    }
    // A clip in the frame held back for the next piece.
    m_clipHeld = nextClip < m_clipSamples.size();
}
