// Records one take through the waveaudio device with the recorder's own command strings and
// reports what it cost: CPU time, wakeups, peak memory, audio against wall time, lost audio and
// the time to save. bench/bench-recording.sh runs it beside parecord.
//
//   vorlin_rec_bench --seconds 60 --out take.wav [--source NAME] [--rate 44100 --channels 2 --bits 16]
//                    [--poll-ms 19]      the recorder's status poll; 0 measures the device alone
//   vorlin_rec_bench --fragment-ms        prints the device's fragment size in milliseconds

#include "platform/audio/waveaudiodevice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTextStream>
#include <QTimer>

#include <sys/resource.h>

namespace {

// One stream on stdout shared by every report line; each Qt::endl flushes it.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// A figure of /proc/self/status, in kB ("VmHWM", "VmRSS").
qint64 statusKb(const char *key)
{
    // The whole file is read on each call; -1 means it could not be opened or the key was absent.
    // Example: "VmRSS:    12345 kB" loses the prefix "VmRSS:", is trimmed to "12345 kB", and the
    // first word gives 12345.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// A nested event loop keeps the poll timer and the device's own events running while the take
// lasts; the precise timer keeps the wait close to ms.
void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The callers test the result as a truth value, so any code but the one this compares against ends
// the run after its error text is printed.
int send(WaveAudioDevice &device, const QString &command, QString *answer = nullptr)
{
    const int result = device.sendCommand(command, answer);
    if (result != Mci::Ok)
        QTextStream(stderr) << command << ": " << device.errorText(result) << '\n';
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Length of the take."),
                                           QStringLiteral("seconds"), QStringLiteral("10"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("WAV file to save."),
                                       QStringLiteral("path"));
    const QCommandLineOption sourceOption(
        QStringLiteral("source"), QStringLiteral("Source (default: the server's)."), QStringLiteral("name"));
    const QCommandLineOption rateOption(QStringLiteral("rate"), QStringLiteral("Sample rate."),
                                        QStringLiteral("hz"), QStringLiteral("44100"));
    const QCommandLineOption channelsOption(QStringLiteral("channels"), QStringLiteral("Channels."),
                                            QStringLiteral("n"), QStringLiteral("2"));
    const QCommandLineOption bitsOption(QStringLiteral("bits"), QStringLiteral("Bits per sample."),
                                        QStringLiteral("n"), QStringLiteral("16"));
    const QCommandLineOption pollOption(QStringLiteral("poll-ms"),
                                        QStringLiteral("Status poll interval as the recorder's (0: none)."),
                                        QStringLiteral("ms"), QStringLiteral("19"));
    const QCommandLineOption fragmentOption(QStringLiteral("fragment-ms"),
                                            QStringLiteral("Print the device's fragment size and exit."));
    parser.addOptions({secondsOption, outOption, sourceOption, rateOption, channelsOption, bitsOption,
                       pollOption, fragmentOption});
    parser.process(app);

    // Checked before --out so that the fragment size can be asked for without a take.
    if (parser.isSet(fragmentOption)) {
        out() << WaveAudioDevice::FragmentMs << Qt::endl;
        return 0;
    }
    if (!parser.isSet(outOption)) {
        QTextStream(stderr) << "--out is required\n";
        return 2;
    }
    const double seconds = parser.value(secondsOption).toDouble();
    const int rate = parser.value(rateOption).toInt();
    const int channels = parser.value(channelsOption).toInt();
    const int bits = parser.value(bitsOption).toInt();
    // Bytes per frame. Example: 16 bits, 2 channels gives 4; bytespersec is then 4 * 44100 =
    // 176400.
    const int alignment = bits * channels / 8;

    WaveAudioDevice device;
    if (parser.isSet(sourceOption) && !device.chooseSource(parser.value(sourceOption))) {
        QTextStream(stderr) << "no source named " << parser.value(sourceOption) << '\n';
        return 1;
    }
    // || stops at the first command that fails; send has already printed its error.
    if (send(device, QStringLiteral("close all")) ||
        send(device, QStringLiteral("open new type waveaudio alias capture")) ||
        send(device,
             QStringLiteral(
                 "set capture samplespersec %1 channels %2 bitspersample %3 alignment %4 bytespersec %5")
                 .arg(rate)
                 .arg(channels)
                 .arg(bits)
                 .arg(alignment)
                 .arg(alignment * rate)))
        return 1;

    // Read right before recording, so rss_kb_after minus this shows what the take added.
    const qint64 rssBefore = statusKb("VmRSS");
    if (send(device, QStringLiteral("record capture")))
        return 1;
    QElapsedTimer wall;
    wall.start();
    // Poll like the recorder does (every 19 ms), so the cost of the status queries is counted.
    qint64 polls = 0;
    QTimer poll;
    const int pollMs = parser.value(pollOption).toInt();
    poll.setInterval(pollMs);
    // The answers are thrown away; only the number of rounds is kept. Each round switches the time
    // format twice and leaves it at bytes.
    QObject::connect(&poll, &QTimer::timeout, &device, [&device, &polls] {
        QString answer;
        device.sendCommand(QStringLiteral("set capture time format ms"));
        device.sendCommand(QStringLiteral("status capture length"), &answer);
        device.sendCommand(QStringLiteral("set capture time format bytes"));
        device.sendCommand(QStringLiteral("status capture length"), &answer);
        device.sendCommand(QStringLiteral("status capture channels"), &answer);
        ++polls;
    });
    // With 0 the timer is not started, since a zero-interval QTimer would fire on every idle pass
    // of the event loop.
    if (pollMs > 0)
        poll.start();
    wait(int(seconds * 1000));
    poll.stop();
    // Wall time runs from the start of recording to the end of the wait, before stop.
    const double wallSeconds = wall.nsecsElapsed() / 1e9;
    if (send(device, QStringLiteral("stop capture")))
        return 1;
    const qint64 rssAfter = statusKb("VmRSS");

    QString answer;
    // Set here, since with --poll-ms 0 no poll has left the format at bytes.
    send(device, QStringLiteral("set capture time format bytes"));
    send(device, QStringLiteral("status capture length"), &answer);
    const qint64 bytes = answer.toLongLong();
    // Example: 10584000 bytes / (4 * 44100) = 60.000 s; a gap to wall_seconds shows audio lost.
    const double audioSeconds = double(bytes) / (double(alignment) * rate);

    // Taken before the save, so the save's cost is left out of the CPU time and the switch counts.
    // User and system time are added together.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // VmHWM is the peak resident size of the whole run so far.
    const qint64 peakKb = statusKb("VmHWM");

    QElapsedTimer saving;
    saving.start();
    // The path follows the command after one space; the save is timed on its own.
    if (send(device, QStringLiteral("save capture ") + parser.value(outOption)))
        return 1;
    const double saveSeconds = saving.nsecsElapsed() / 1e9;

    out() << "format: " << rate << "/" << bits << "/" << channels << Qt::endl;
    out() << "fragment_ms: " << WaveAudioDevice::FragmentMs << Qt::endl;
    out() << "wall_seconds: " << QString::number(wallSeconds, 'f', 3) << Qt::endl;
    out() << "audio_seconds: " << QString::number(audioSeconds, 'f', 3) << Qt::endl;
    out() << "audio_bytes: " << bytes << Qt::endl;
    out() << "lost_frames: " << device.lostFrames() << Qt::endl;
    out() << "cpu_seconds: " << QString::number(cpu, 'f', 3) << Qt::endl;
    out() << "voluntary_switches: " << usage.ru_nvcsw << Qt::endl;
    out() << "involuntary_switches: " << usage.ru_nivcsw << Qt::endl;
    out() << "status_polls: " << polls << Qt::endl;
    out() << "rss_kb_before: " << rssBefore << Qt::endl;
    out() << "rss_kb_after: " << rssAfter << Qt::endl;
    out() << "peak_rss_kb: " << peakKb << Qt::endl;
    out() << "save_seconds: " << QString::number(saveSeconds, 'f', 3) << Qt::endl;
    return 0;
}
