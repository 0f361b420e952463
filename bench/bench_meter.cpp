// What the input level meter costs while it runs: the time the UI thread spends in each 21 ms
// meter tick, the longest gap between ticks (a frozen window shows here), and the process CPU
// time per minute with the meter against a baseline without it.
//
//   bench_meter [meter-seconds=60] [baseline-seconds=15]
//
// Needs a sound server with input (bench-meter.sh plays a tone into the private test sink).

#include "controls/meterbar.h"
#include "meter/levelmeter.h"
#include "platform/audio/pulsepeakstream.h"
#include "platform/desktop/prompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

class PrintingPrompts : public Prompts
{
public:
    void message(const QString &text, Icon, const QString &) override
    {
        std::printf("message: %s\n", qPrintable(text));
        ++messages;
    }
    bool question(const QString &, Icon, const QString &) override { return false; }
    Answer questionWithCancel(const QString &, Icon, const QString &) override { return Answer::Cancel; }
    int choose(const QString &, const QStringList &, int, int escapeButton, Icon, const QString &) override
    {
        return escapeButton;
    }
    QString saveFileName(const QString &, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString openFileName(const QString &, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    quint32 chooseColor() override { return 0; }

    int messages = 0;
};

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Runs the event loop for the given time and returns the process CPU seconds it used.
double cpuOver(int seconds)
{
    const double before = processCpuSeconds();
    QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
    QApplication::exec();
    return processCpuSeconds() - before;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int meterSeconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    const int baselineSeconds = argc > 2 ? std::max(1, atoi(argv[2])) : 15;

    // The window part the meter feeds, shown so that the bars repaint as they would on screen.
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *bar0 = new MeterBar(&window);
    auto *bar1 = new MeterBar(&window);
    layout->addWidget(bar0);
    layout->addWidget(bar1);
    window.show();

    const double baselineCpu = cpuOver(baselineSeconds);

    PrintingPrompts prompts;
    LevelMeter meter(std::make_unique<PulsePeakStream>(), prompts);
    meter.setBufferSize(800);
    QElapsedTimer openTime;
    openTime.start();
    const bool opened = meter.openmeter();
    const qint64 openMs = openTime.elapsed();
    if (!opened) {
        std::printf("bench_meter: the meter could not open (no sound server?): skipped\n");
        return 0;
    }
    meter.attachBars(bar0, bar1, [] { return false; });

    // Timer6 is driven here with the same interval so that each tick can be timed from outside.
    meter.Timer6()->stop();
    std::vector<qint64> tickNs;
    tickNs.reserve(size_t(meterSeconds) * 50);
    qint64 longestGapNs = 0;
    qint64 lastTickAt = -1;
    int loudest = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.setInterval(meter.Timer6()->interval());
    QObject::connect(&tick, &QTimer::timeout, &meter, [&] {
        const qint64 start = clock.nsecsElapsed();
        meter.Timer6Tick();
        const qint64 end = clock.nsecsElapsed();
        tickNs.push_back(end - start);
        if (lastTickAt >= 0)
            longestGapNs = std::max(longestGapNs, start - lastTickAt);
        lastTickAt = start;
        loudest = std::max({loudest, bar0->BarValue(), bar1->BarValue()});
    });
    tick.start();
    const double meterCpu = cpuOver(meterSeconds);
    tick.stop();

    if (tickNs.empty()) {
        std::printf("bench_meter: no tick ran\n");
        return 1;
    }
    std::vector<qint64> sorted = tickNs;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (qint64 ns : tickNs)
        sum += double(ns);
    const double perMinute = 60.0 / meterSeconds;
    const double baselinePerMinute = baselineCpu * 60.0 / baselineSeconds;

    std::printf("openmeter: %lld ms\n", static_cast<long long>(openMs));
    std::printf("ticks: %zu over %d s (interval %d ms), loudest level shown %d\n", tickNs.size(),
                meterSeconds, meter.Timer6()->interval(), loudest);
    std::printf("Timer6Tick time: max %.1f us, mean %.2f us, p99 %.1f us\n", double(sorted.back()) / 1e3,
                sum / double(tickNs.size()) / 1e3, double(sorted[sorted.size() * 99 / 100]) / 1e3);
    std::printf("longest gap between ticks: %.1f ms\n", double(longestGapNs) / 1e6);
    std::printf("process CPU per minute: %.1f ms with the meter, %.1f ms baseline, meter cost %.1f ms\n",
                meterCpu * perMinute * 1e3, baselinePerMinute * 1e3,
                (meterCpu * perMinute - baselinePerMinute) * 1e3);
    return prompts.messages == 0 ? 0 : 1;
}
