#include "platform/audio/meterpeak.h"

#include <QtEndian>

bool MeterPeak::holdsFullScale(const char *data, long long size, int bitsPerSample)
{
    if (bitsPerSample == 8) {
        const auto *p = reinterpret_cast<const unsigned char *>(data);
        for (long long i = 0; i < size; ++i) {
            if (p[i] == 0 || p[i] == 255)
                return true;
        }
        return false;
    }
    for (long long i = 0; i + 1 < size; i += 2) {
        const qint16 v = qFromLittleEndian<qint16>(data + i);
        if (v == 32767 || v == -32768)
            return true;
    }
    return false;
}
