#pragma once

#include "platform/audio/meterpeak.h"

#include <QtGlobal>

#include <cstddef>

// Cuts a run of 8-bit unsigned mono samples into blocks of a fixed size and gives the peak of every
// block as soon as it is complete, however the sound arrives in pieces, with MeterPeak::Clipped
// when noteClip() was called while it was being filled. Plain state, no locking: the one who feeds
// it owns it.
class PeakBlocks
{
public:
    explicit PeakBlocks(int blockBytes = 800) { reset(blockBytes); }

    // Starts over with an empty block of blockBytes (at least 1: a block of nothing would never
    // complete, or complete forever).
    void reset(int blockBytes);
    int blockBytes() const { return m_blockBytes; }
    // A sample of the sound about to be fed (or just fed) reached full scale: the block being
    // filled, or the next to complete, carries MeterPeak::Clipped.
    void noteClip() { m_clipped = true; }

    // Takes in size bytes and calls completed(peak) for every block they complete, oldest first. A
    // null data is a hole (time that passed without sound): it counts as size bytes of silence, which
    // keeps the blocks in step with the input.
    template <typename Completed> void feed(const quint8 *data, std::size_t size, Completed &&completed)
    {
        while (size > 0) {
            const std::size_t room = std::size_t(m_blockBytes - m_fill);
            const int take = int(size < room ? size : room);
            if (data) {
                const int peak = blockPeak(data, take);
                if (peak > m_peakSoFar)
                    m_peakSoFar = peak;
                data += take;
            }
            m_fill += take;
            size -= std::size_t(take);
            if (m_fill == m_blockBytes) {
                const int peak = m_peakSoFar | (m_clipped ? MeterPeak::Clipped : 0);
                m_fill = 0;
                m_peakSoFar = 0;
                m_clipped = false;
                completed(peak);
            }
        }
    }

    // Largest distance of an 8-bit unsigned sample from the centre 128: silence gives 0, a sample of
    // 0 gives 128, a sample of 255 gives 127.
    static int blockPeak(const quint8 *data, int size);

private:
    int m_blockBytes = 800;
    int m_fill = 0;
    int m_peakSoFar = 0;
    bool m_clipped = false;
};
