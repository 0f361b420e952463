/*
 * Reads the private test services' addresses from VORLIN_TEST_* environment variables, where an
 * empty text means the service is absent. Also wraps the external tools the tests run: paplay,
 * pactl and sox. selectWindowPlatform only sets environment variables that Qt reads when it
 * starts, so it has an effect only before the QApplication is made.
 */
#include "testenv.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>

namespace TestEnv {

QString soundServer()
{
    return qEnvironmentVariable("VORLIN_TEST_PULSE_SERVER");
}

bool onPipeWire()
{
    return qEnvironmentVariable("VORLIN_TEST_SOUND_SERVER") == QLatin1String("pipewire");
}

QString display()
{
    return qEnvironmentVariable("VORLIN_TEST_DISPLAY");
}

QString waylandDisplay()
{
    return qEnvironmentVariable("VORLIN_TEST_WAYLAND_DISPLAY");
}

bool onWayland()
{
    // The Wayland mode is recognised only by its socket variable being set.
    return !waylandDisplay().isEmpty();
}

void selectWindowPlatform(bool onX11)
{
    // Wayland wins even when the caller asks for X11, since the Wayland mode starts no X display.
    if (onWayland()) {
        qputenv("QT_QPA_PLATFORM", "wayland");
        qputenv("WAYLAND_DISPLAY", waylandDisplay().toLocal8Bit());
    } else if (onX11 && !display().isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", display().toLocal8Bit());
    }
}

QString sessionBus()
{
    return qEnvironmentVariable("VORLIN_TEST_SESSION_BUS");
}

bool signalProcess(qint64 pid, int signalNumber)
{
    // A pid of 0 or below is refused before kill() is called. kill() with -1 would reach every
    // process it may signal.
    return pid > 0 && ::kill(pid_t(pid), signalNumber) == 0;
}

QStringList paplayArguments(const QString &sink, const QString &file)
{
    return {QStringLiteral("--device=") + sink, QStringLiteral("--latency-msec=2000"), file};
}

bool playIntoTestSink(const QString &wavPath)
{
    // startDetached returns as soon as paplay has started, so paplay's exit status is never seen.
    return QProcess::startDetached(QStringLiteral("paplay"),
                                   paplayArguments(QStringLiteral("vorlin_test_sink"), wavPath));
}

QString pactl(const QStringList &arguments, bool *ok, const QString &server)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An empty server falls back to the private sound server and is set explicitly, overriding any
    // PULSE_SERVER this process inherited.
    env.insert(QStringLiteral("PULSE_SERVER"), server.isEmpty() ? soundServer() : server);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("pactl"), arguments);
    // A timeout after 10 s, a crash or a non-zero exit all count as failure.
    const bool done = p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        *ok = done;
    // On failure the output is discarded and an empty text is returned.
    return done ? QString::fromUtf8(p.readAllStandardOutput()).trimmed() : QString();
}

bool makeTone(const QString &path, double frequency, double seconds, double amplitude, int rate, int channels,
              bool square)
{
    QProcess sox;
    // -n is sox's null input, and synth generates the tone for the given seconds at the given
    // frequency. vol scales it by amplitude, and -b 16 gives 16-bit samples.
    sox.start(QStringLiteral("sox"),
              {QStringLiteral("-n"), QStringLiteral("-r"), QString::number(rate), QStringLiteral("-c"),
               QString::number(channels), QStringLiteral("-b"), QStringLiteral("16"), path,
               QStringLiteral("synth"), QString::number(seconds),
               square ? QStringLiteral("square") : QStringLiteral("sine"), QString::number(frequency),
               QStringLiteral("vol"), QString::number(amplitude)});
    // Allows sox up to 30 s. A timeout, crash or non-zero exit gives false.
    return sox.waitForFinished(30000) && sox.exitStatus() == QProcess::NormalExit && sox.exitCode() == 0;
}

} // namespace TestEnv
