#include "platform/audio/channelmixdown.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

void ChannelMixdown::reset(int bitsPerSample, int channels)
{
    m_sampleBytes = bitsPerSample == 8 ? 1 : 2;
    m_channels = std::clamp(channels, 1, int(sizeof(m_partial)) / 2);
    m_partialSize = 0;
}

void ChannelMixdown::mix(const char *data, qint64 size, QByteArray *out)
{
    const int frameBytes = inFrameBytes();
    const qint64 frames = (m_partialSize + size) / frameBytes;
    out->resize(frames * m_sampleBytes);
    char *to = out->data();
    if (m_partialSize > 0) {
        const int fill = int(std::min<qint64>(frameBytes - m_partialSize, size));
        std::memcpy(m_partial + m_partialSize, data, size_t(fill));
        m_partialSize += fill;
        data += fill;
        size -= fill;
        if (m_partialSize < frameBytes)
            return;
        mixFrames(m_partial, 1, to);
        to += m_sampleBytes;
        m_partialSize = 0;
    }
    const qint64 whole = size / frameBytes;
    mixFrames(data, whole, to);
    m_partialSize = int(size - whole * frameBytes);
    std::memcpy(m_partial, data + whole * frameBytes, size_t(m_partialSize));
}

namespace {

// Stereo, by far the most common source, gets its own copy of the loops with the channel count known
// to the compiler: the average then divides by a constant, which costs a fraction of a division by
// a variable. Fixed is that count, or 0 for the general case.
template <int Fixed> void mix8(const uchar *in, qint64 count, int channels, char *out)
{
    const int n = Fixed > 0 ? Fixed : channels;
    for (qint64 f = 0; f < count; ++f) {
        int sum = 0;
        for (int c = 0; c < n; ++c)
            sum += int(*in++) - 128;
        out[f] = char(ChannelMixdown::average(sum, n) + 128);
    }
}

template <int Fixed> void mix16(const char *in, qint64 count, int channels, char *out)
{
    const int n = Fixed > 0 ? Fixed : channels;
    for (qint64 f = 0; f < count; ++f) {
        int sum = 0;
        for (int c = 0; c < n; ++c, in += 2)
            sum += qFromLittleEndian<qint16>(in);
        qToLittleEndian<qint16>(qint16(ChannelMixdown::average(sum, n)), out + 2 * f);
    }
}

} // namespace

void ChannelMixdown::mixFrames(const char *frames, qint64 count, char *out) const
{
    if (m_channels == 1) {
        std::memcpy(out, frames, size_t(count * m_sampleBytes));
        return;
    }
    const bool stereo = m_channels == 2;
    if (m_sampleBytes == 1) {
        const auto *in = reinterpret_cast<const uchar *>(frames);
        stereo ? mix8<2>(in, count, 2, out) : mix8<0>(in, count, m_channels, out);
        return;
    }
    stereo ? mix16<2>(frames, count, 2, out) : mix16<0>(frames, count, m_channels, out);
}
