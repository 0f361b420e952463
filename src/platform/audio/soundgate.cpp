/*
 * Splits a PCM stream into blocks of BlockMs, takes each block's peak and tracks where the current
 * run of sound or of silence began, reporting when that run has lasted long enough. reset() must
 * come first: until it sets the block size, feedUntil() returns -1. Both feed calls share one
 * position and run state, so a caller can alternate them on one stream.
 */
#include "platform/audio/soundgate.h"

#include "platform/audio/takelevels.h"

#include <QtEndian>

#include <cmath>

void SoundGate::reset(const WavFile::Format &format, int threshold, int soundMs, int silenceMs)
{
    m_bits = format.bitsPerSample;
    m_threshold = qBound(1, threshold, TakeLevels::FullScale);
    const qint64 align = qMax(1, format.blockAlign());
    const qint64 rate = qMax(1, format.sampleRate);
    // Rounds up to whole frames, at least one: at 44100 Hz, 20 ms is 882 frames, or 3528 bytes in
    // 16-bit stereo.
    const auto bytesOf = [align, rate](qint64 ms) { return qMax<qint64>(1, (ms * rate + 999) / 1000) * align; };
    m_blockBytes = bytesOf(BlockMs);
    // Whole blocks: a run is made of blocks, so a time between two block ends waits for the next.
    const auto blocksOf = [this, &bytesOf](int ms) {
        const qint64 bytes = bytesOf(qMax(ms, BlockMs));
        // Rounds up to whole blocks: 50 ms at that rate is 8820 bytes, which becomes three blocks,
        // 10584 bytes.
        return (bytes + m_blockBytes - 1) / m_blockBytes * m_blockBytes;
    };
    m_soundBytes = blocksOf(soundMs);
    m_silenceBytes = blocksOf(silenceMs);
    m_position = 0;
    m_blockStart = 0;
    m_blockPeak = 0;
    m_soundSince = -1;
    m_silenceSince = -1;
    m_soundStart = -1;
}

int SoundGate::levelOf(double dbfs)
{
    return int(std::lround(TakeLevels::FullScale * std::pow(10.0, dbfs / 20.0)));
}

int SoundGate::peakOf(const char *data, qint64 from, qint64 to) const
{
    int peak = 0;
    if (m_bits == 8) {
        const auto *p = reinterpret_cast<const unsigned char *>(data);
        for (qint64 i = from; i < to; ++i) {
            const int v = int(p[i]) - 128;
            // Scales unsigned 8-bit samples to the 16-bit range, so one threshold serves both
            // depths.
            peak = qMax(peak, (v < 0 ? -v : v) * 256);
        }
    } else {
        // Any depth other than 8 is read as 16-bit little-endian, and a trailing odd byte is
        // skipped.
        for (qint64 i = from; i + 1 < to; i += 2) {
            const int v = qFromLittleEndian<qint16>(data + i);
            peak = qMax(peak, v < 0 ? -v : v);
        }
    }
    return peak;
}

qint64 SoundGate::feedUntilSound(const char *data, qint64 size)
{
    return feedUntil(true, data, size);
}

qint64 SoundGate::feedUntilSilence(const char *data, qint64 size)
{
    return feedUntil(false, data, size);
}

qint64 SoundGate::feedUntil(bool sound, const char *data, qint64 size)
{
    if (m_blockBytes <= 0)
        return -1;
    qint64 offset = 0;
    while (offset < size) {
        const qint64 blockEnd = m_blockStart + m_blockBytes;
        // Never reads past the current block's end, so each peak covers only its own block's
        // bytes.
        const qint64 n = qMin(size - offset, blockEnd - m_position);
        m_blockPeak = qMax(m_blockPeak, peakOf(data, offset, offset + n));
        offset += n;
        m_position += n;
        // A partial block waits for the next call, and its peak so far stays in m_blockPeak.
        if (m_position < blockEnd)
            break;
        // A whole block: it continues one run and ends the other.
        if (m_blockPeak >= m_threshold) {
            if (m_soundSince < 0)
                m_soundSince = m_blockStart;
            m_silenceSince = -1;
        } else {
            if (m_silenceSince < 0)
                m_silenceSince = m_blockStart;
            m_soundSince = -1;
        }
        m_blockStart = blockEnd;
        m_blockPeak = 0;
        if (sound && m_soundSince >= 0 && blockEnd - m_soundSince >= m_soundBytes) {
            m_soundStart = m_soundSince;
            // Found once: a new run is needed to find it again.
            m_soundSince = -1;
            // The bytes after offset are not fed, so the caller passes them to the next call.
            return offset;
        }
        if (!sound && m_silenceSince >= 0 && blockEnd - m_silenceSince >= m_silenceBytes) {
            m_silenceSince = -1;
            return offset;
        }
    }
    return -1;
}
