#pragma once

#include "platform/audio/peakstream.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <utility>

// A peak stream without a sound server: the test pushes completed peaks, decides whether opening
// works and when the capture ends, and reads what the meter asked of it ("open <source> <bytes>",
// "switch <source> <bytes>", "close") in `calls`, which may outlive the fake.
class FakePeakStream : public PeakStream
{
public:
    explicit FakePeakStream(QStringList *calls = nullptr) : m_calls(calls) {}

    bool open(const QString &source, int blockBytes) override
    {
        log(QStringLiteral("open %1 %2").arg(source).arg(blockBytes));
        pending.clear();
        running = openWorks;
        return openWorks;
    }
    void switchSource(const QString &source, int blockBytes) override
    {
        log(QStringLiteral("switch %1 %2").arg(source).arg(blockBytes));
        pending.clear();
        running = switchWorks;
    }
    void close() override
    {
        log(QStringLiteral("close"));
        pending.clear();
        running = false;
    }
    void setPaused(bool on) override
    {
        log(on ? QStringLiteral("pause") : QStringLiteral("resume"));
        pending.clear();
        paused = on;
    }
    bool hasEnded() const override { return !running; }
    int takePeaks(std::span<int> peaks) override
    {
        ++takes;
        const int moved = int(std::min(peaks.size(), size_t(pending.size())));
        for (int i = 0; i < moved; ++i)
            peaks[size_t(i)] = pending.takeFirst();
        return moved;
    }

    bool callsArrivalNotice() const override { return tellsArrivals; }
    void setArrivalNotice(std::function<void()> n) override { notice = std::move(n); }
    // A block completes (and, for a stream that tells, its taker hears of it).
    void arrive(int peak)
    {
        pending << peak;
        if (notice)
            notice();
    }
    // The capture ends by itself, as a lost source would end it.
    void end()
    {
        running = false;
        if (notice)
            notice();
    }

    // Blocks the stream has completed and the meter has not taken yet, oldest first.
    QList<int> pending;
    // Set before the meter is made: the stream calls the meter's notice, and the meter may rest.
    bool tellsArrivals = false;
    std::function<void()> notice;
    bool openWorks = true;
    // Cleared, a switch cannot start the capture, as when the sound server has gone away.
    bool switchWorks = true;
    // The capture runs; a test clears it to end the capture as a lost source would.
    bool running = false;
    bool paused = false;
    // How often the meter asked for peaks.
    int takes = 0;

private:
    void log(const QString &call)
    {
        if (m_calls)
            *m_calls << call;
    }

    QStringList *m_calls;
};
