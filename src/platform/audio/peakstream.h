#pragma once

#include <QString>

#include <functional>
#include <span>

// The level meter's own capture, apart from the take's device: a record stream in the meter's format
// (8000 Hz, 8-bit unsigned, one channel: the average of the source's channels) that cuts the sound into
// blocks as it arrives and keeps the peak (0..128) of every completed block until the UI thread takes it. The
// sound arrives on a thread of the stream's own; taking peaks never waits for it, so a dead input cannot
// freeze the window.
class PeakStream
{
public:
    virtual ~PeakStream() = default;

    // Starts capturing from source (empty: the server's default source) in blocks of blockBytes
    // (800 bytes are 100 ms) and returns once the capture runs; false when it cannot (no server, no
    // such source, no answer within a few seconds), leaving the stream closed. Never waits long.
    // Opening a stream that is open or has ended starts it afresh, on a new server connection.
    virtual bool open(const QString &source, int blockBytes) = 0;
    // (Open.) Moves the capture to source in blocks of blockBytes, dropping the peaks not yet taken,
    // without waiting for it to run: a missing source or a lost server only makes it end.
    virtual void switchSource(const QString &source, int blockBytes) = 0;
    // Stops capturing; peaks not yet taken are dropped and no new ones come.
    virtual void close() = 0;
    // Holds the capture without closing it (the server delivers nothing and nothing wakes for it), or
    // lets it run again, without waiting for the server. Pausing drops the peaks not yet taken and
    // the block being filled; the pause lasts through a switch of source. Not an end: hasEnded()
    // stays as it was.
    virtual void setPaused(bool paused) = 0;

    // The capture is not running: it ended by itself (its source or the server went away, or a
    // switch could not start it), or the stream is closed.
    virtual bool hasEnded() const = 0;

    // Moves the oldest completed peaks not yet taken into peaks, as many as fit, and returns how
    // many it moved. Never waits for sound.
    virtual int takePeaks(std::span<int> peaks) = 0;

    // A stream that tells its taker when something happened (callsArrivalNotice() true) calls
    // notice on a thread of its own after each completed peak and when the capture ends, so that
    // the taker may rest while nothing comes. notice only hands the news on and never waits. Set
    // before open(). A stream that does not tell must be asked on every tick.
    virtual bool callsArrivalNotice() const { return false; }
    virtual void setArrivalNotice(std::function<void()> notice) { (void)notice; }
};
