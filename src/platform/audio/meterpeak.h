#pragma once

#include <QtGlobal>

// A level meter's peak as its feeds hand it over: the level of a block (0 to 128, the distance of
// the loudest 8-bit sample from the centre) and, in Clipped, whether a sample of the input reached
// full scale meanwhile (0 or 255 in 8 bits, -32768 or 32767 in 16, in any channel).
namespace MeterPeak {

constexpr int LevelMask = 0xff;
constexpr int Clipped = 0x100;

constexpr int level(int peak) { return peak & LevelMask; }
constexpr bool clipped(int peak) { return (peak & Clipped) != 0; }

// Whether the sample at data (8 bits unsigned or 16 bits signed little-endian) is at full scale.
// Called for every sample on the sound server's thread: kept inline.
inline bool isFullScale(const char *data, int bitsPerSample)
{
    if (bitsPerSample == 8) {
        const auto u = static_cast<unsigned char>(data[0]);
        return u == 0 || u == 255;
    }
    const auto v = static_cast<qint16>(quint16(static_cast<unsigned char>(data[0])) |
                                       quint16(static_cast<unsigned char>(data[1])) << 8);
    return v == 32767 || v == -32768;
}

// Whether size bytes of interleaved PCM of the given width hold a full-scale sample.
bool holdsFullScale(const char *data, long long size, int bitsPerSample);

} // namespace MeterPeak
