#include "platform/audio/peakblocks.h"

#include <algorithm>
#include <cstdlib>

// Clamps the block size to at least 1 and drops the partial block, its running peak and any
// pending clip mark. A noteClip() made before the reset is lost.
void PeakBlocks::reset(int blockBytes)
{
    m_blockBytes = std::max(1, blockBytes);
    m_fill = 0;
    m_peakSoFar = 0;
    m_clipped = false;
}

int PeakBlocks::blockPeak(const quint8 *data, int size)
{
    int peak = 0;
    for (int i = 0; i < size; ++i) {
        // For example, a sample of 100 is 28 from the centre.
        const int d = std::abs(int(data[i]) - 128);
        if (d > peak)
            peak = d;
    }
    return peak;
}
