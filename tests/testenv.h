#pragma once

#include <QString>
#include <QStringList>

// The private services that `make test` starts (scripts/test-services.sh). A test that needs one
// and does not find it fails with a clear message instead of passing silently.
namespace TestEnv {

// The private sound server's address, or an empty text.
QString soundServer();
// The private sound server is PipeWire's PulseAudio server (pipewire-pulse) rather than the
// classic PulseAudio daemon. Only tests of the servers' own mechanics (how a stream is dropped,
// stalled or started) ask: what Vorlin does is checked the same way on both.
bool onPipeWire();
// The private X display, or an empty text.
QString display();
// The private Wayland compositor's socket (a path), or an empty text. There is one only in the
// Wayland mode of the services, which starts no X display.
QString waylandDisplay();
// The window tests run on the private Wayland compositor (the services' Wayland mode).
bool onWayland();
// Chooses the Qt platform before the test's QApplication exists: the private Wayland compositor
// when there is one; otherwise the private X display when onX11 is true and the display is there;
// otherwise the one the environment sets (offscreen under ctest).
void selectWindowPlatform(bool onX11);
// The private D-Bus session bus's address, or an empty text.
QString sessionBus();
// paplay's arguments to play file into sink with a buffer that rides out a busy machine: PipeWire's
// server gives a client that asks for nothing 0.2 s, which a loaded test run can starve, and the
// gap would be heard by whatever records the sink's monitor. 2 s is what PulseAudio gives anyway.
QStringList paplayArguments(const QString &sink, const QString &file);
// Sends a signal to a process the test started; false, sending nothing, when it has no process id
// (it ended or never started): kill() with 0 would signal the whole process group, the test
// services with it.
bool signalProcess(qint64 pid, int signalNumber);
// Plays a file into the test sink (paplay) and returns at once; returns false if it could not start.
bool playIntoTestSink(const QString &wavPath);
// Runs pactl on the private sound server (also while a test points this process elsewhere), or on
// server where one is named, and returns its output, trimmed; ok tells whether it ran and succeeded.
QString pactl(const QStringList &arguments, bool *ok = nullptr, const QString &server = {});
// Writes a WAV file of a sine (or a square wave when square is true) with sox.
bool makeTone(const QString &path, double frequency, double seconds, double amplitude = 0.5, int rate = 44100,
              int channels = 2, bool square = false);

} // namespace TestEnv

// The main() of a window test (ctest label `window`): QTEST_MAIN on the platform chosen by
// selectWindowPlatform(onX11), so `make test` runs it under X11 and again under Wayland.
#define VORLIN_WINDOW_TEST_MAIN(TestObject, onX11)                                                           \
    QTEST_MAIN_WRAPPER(TestObject, TestEnv::selectWindowPlatform(onX11); QTEST_MAIN_SETUP())

// Fails the current test (with a message naming what is missing) when the service is absent.
#define REQUIRE_SOUND_SERVER()                                                                               \
    do {                                                                                                     \
        if (TestEnv::soundServer().isEmpty())                                                                \
            QFAIL("This test needs the private sound server: run it through `make test` "                    \
                  "(scripts/test-services.sh), which sets VORLIN_TEST_PULSE_SERVER.");                       \
    } while (0)

#define REQUIRE_DISPLAY()                                                                                    \
    do {                                                                                                     \
        if (TestEnv::display().isEmpty())                                                                    \
            QFAIL("This test needs the private X display: run it through `make test` "                       \
                  "(scripts/test-services.sh), which sets VORLIN_TEST_DISPLAY.");                            \
    } while (0)

#define REQUIRE_SESSION_BUS()                                                                                \
    do {                                                                                                     \
        if (TestEnv::sessionBus().isEmpty())                                                                 \
            QFAIL("This test needs the private session bus: run it through `make test` "                     \
                  "(scripts/test-services.sh), which sets VORLIN_TEST_SESSION_BUS.");                        \
    } while (0)
