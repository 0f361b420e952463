/*
 * Scans interleaved PCM one sample at a time through MeterPeak::isFullScale().
 */
#include "platform/audio/meterpeak.h"

bool MeterPeak::holdsFullScale(const char *data, long long size, int bitsPerSample)
{
    // Any width other than 8 bits is read as 2-byte samples.
    const int sampleBytes = bitsPerSample == 8 ? 1 : 2;
    // The loop condition ignores a trailing partial sample, and a size of zero or less gives
    // false.
    for (long long i = 0; i + sampleBytes <= size; i += sampleBytes) {
        if (isFullScale(data + i, bitsPerSample))
            return true;
    }
    return false;
}
