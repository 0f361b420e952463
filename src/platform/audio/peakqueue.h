#pragma once

#include <QMutex>

#include <array>
#include <functional>
#include <span>

// The completed peaks of a level measurement on their way from the thread that measures the sound to
// the one that shows it: a short queue, the oldest dropped when the taker falls behind, behind a lock
// held only to copy a few numbers. The taker may be told of every arrival (and of anything else the
// feeder calls news), so that it can rest while nothing comes.
class PeakQueue
{
public:
    // Peaks kept for a taker that falls behind; the oldest go first.
    static constexpr int Capacity = 16;

    // (Any thread.) Adds a peak and tells the taker.
    void push(int peak);
    // (Any thread.) Moves the oldest peaks into peaks, as many as fit, and returns how many it moved.
    int take(std::span<int> peaks);
    void clear();

    // notice is called, with the queue's lock held, after each push and each tell(); it only hands
    // the news on and never waits. Empty: nobody is told.
    void setNotice(std::function<void()> notice);
    // (Any thread.) Tells the taker that something other than a peak happened.
    void tell();

private:
    QMutex m_mutex;
    std::function<void()> m_notice;
    std::array<int, Capacity> m_peaks{};
    int m_head = 0;
    int m_count = 0;
};
