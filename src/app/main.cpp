#include "app/commandline.h"
#include "app/launcher.h"
#include "app/mainwindow.h"
#include "app/remotecommands.h"
#include "app/session.h"
#include "app/sessionend.h"
#include "platform/appinfo.h"
#include "platform/audio/pulsesoundplayer.h"
#include "platform/audio/pulsesoundsources.h"
#include "platform/audio/waveaudiodevice.h"
#include "platform/clock.h"
#include "platform/desktop/applicationbus.h"
#include "platform/desktop/desktopservices.h"
#include "platform/desktop/globalhotkeys.h"
#include "platform/desktop/longrunsettings.h"
#include "platform/desktop/qtprompts.h"
#include "platform/desktop/qtsystemtray.h"
#include "platform/desktop/singleinstance.h"
#include "platform/desktop/unixsignals.h"
#include "platform/desktop/usersettings.h"
#include "platform/resources.h"
#include "wizards/testsound.h"

#include <QApplication>
#include <QDBusConnection>
#include <QTimer>

#include <cstdio>

namespace {

void printLine(FILE *stream, const QString &text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stream);
    std::fflush(stream);
}

// The token a launcher gave this start to let a window come forward on Wayland.
QString activationToken()
{
    return qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
}

// A command for the Vorlin that runs already: carried out there, answered here. Needs no display.
int askRunningVorlin(SingleInstance &instance, const QString &command)
{
    const QString notAnswering = QStringLiteral("vorlin: Vorlin is running (process %1) but does not answer: %2");
    if (command == QLatin1String("show")) {
        if (ApplicationBus::activateRunning(AppInfo::applicationId(), instance.holderProcessId(), activationToken(),
                                            5000) ||
            instance.askFirstToShow(5000, activationToken()))
            return CommandLine::ExitOk;
        printLine(stderr, notAnswering.arg(instance.holderProcessId()).arg(instance.error()));
        return CommandLine::ExitFailed;
    }
    const std::optional<SingleInstance::Answer> answer = instance.ask(command);
    if (!answer) {
        printLine(stderr, notAnswering.arg(instance.holderProcessId()).arg(instance.error()));
        return CommandLine::ExitFailed;
    }
    if (!answer->ok) {
        printLine(stderr, QStringLiteral("vorlin: ") + answer->text);
        return CommandLine::ExitFailed;
    }
    if (command == QLatin1String("status"))
        printLine(stdout, answer->text);
    return CommandLine::ExitOk;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine commandLine = CommandLine::parse(arguments);
    switch (commandLine.action()) {
    case CommandLine::Action::Invalid:
        printLine(stderr, QStringLiteral("vorlin: %1\nTry 'vorlin --help' for the commands.").arg(commandLine.error()));
        return CommandLine::ExitUsage;
    case CommandLine::Action::Help:
        std::fputs(qPrintable(CommandLine::helpText()), stdout);
        return CommandLine::ExitOk;
    case CommandLine::Action::Version:
        printLine(stdout, QStringLiteral("vorlin ") + AppInfo::version());
        return CommandLine::ExitOk;
    case CommandLine::Action::Start:
    case CommandLine::Action::Command:
        break;
    }
    const bool isCommand = commandLine.action() == CommandLine::Action::Command;

    // One Vorlin per user: a second start brings the first one's window to the front and ends, and
    // a command goes to the first. The lock names its holder by the application's name.
    QCoreApplication::setApplicationName(QStringLiteral("vorlin"));
    SingleInstance instance;
    const SingleInstance::Claim claim = instance.lock();
    if (claim == SingleInstance::Claim::Another && isCommand) {
        QCoreApplication core(argc, argv);
        return askRunningVorlin(instance, commandLine.command());
    }
    if (commandLine.needsRunningVorlin()) {
        if (claim == SingleInstance::Claim::Unchecked) {
            printLine(stderr, QStringLiteral("vorlin: cannot tell whether Vorlin runs: ") + instance.error());
            return CommandLine::ExitFailed;
        }
        printLine(stdout, QStringLiteral("not running"));
        return CommandLine::ExitNotRunning;
    }

    registerResources();
    // On X11 the window's steady repaints are a few meter LEDs and a readout line. Through shared
    // memory each of them costs a round trip to the X server before the next paint and a completion
    // event that wakes two threads; sent with the request they cost neither. Qt's X11 plugin reads
    // this as it connects, in QApplication's construction; it is taken away again after, so that the
    // programs Vorlin starts (the mixer, a player, the file manager) do not inherit it. A value the
    // user set is left alone.
    const bool noSharedMemoryAdded = !qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    if (noSharedMemoryAdded)
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    if (noSharedMemoryAdded)
        qunsetenv("QT_XCB_NO_MITSHM");
    QApplication::setApplicationName(QStringLiteral("vorlin"));
    QApplication::setApplicationDisplayName(AppInfo::title());
    QApplication::setApplicationVersion(AppInfo::version());
    QGuiApplication::setDesktopFileName(AppInfo::applicationId());
    QApplication::setWindowIcon(AppInfo::windowIcon());
    QApplication::setQuitOnLastWindowClosed(false);

    switch (claim) {
    case SingleInstance::Claim::First:
        instance.listen();
        if (!instance.error().isEmpty())
            qWarning("vorlin: later starts cannot reach this one: %s", qPrintable(instance.error()));
        break;
    case SingleInstance::Claim::Unchecked:
        qWarning("vorlin: cannot tell whether Vorlin already runs: %s", qPrintable(instance.error()));
        break;
    case SingleInstance::Claim::Another:
        // Through the bus as desktop applications are asked, else through the socket.
        if (ApplicationBus::activateRunning(AppInfo::applicationId(), instance.holderProcessId(), activationToken(),
                                            5000) ||
            instance.askFirstToShow(5000, activationToken()))
            return 0;
        QtPrompts(nullptr).message(
            QStringLiteral("Vorlin is already running (process %1), but it does not answer.")
                .arg(instance.holderProcessId()),
            Prompts::Icon::Warning, QString());
        return 1;
    }

    WaveAudioDevice device;
    QtPrompts prompts;
    XdgDesktopServices desktop;
    SystemClock clock;
    QSettingsUserSettings userSettings;
    std::unique_ptr<GlobalHotkeys> hotkeys = GlobalHotkeys::forPlatform();
    QtSystemTray tray;
    PulseSoundPlayer soundPlayer;

    SessionServices services;
    services.device = &device;
    services.prompts = &prompts;
    services.desktop = &desktop;
    services.clock = &clock;
    services.userSettings = &userSettings;
    services.hotkeys = hotkeys.get();
    services.tray = &tray;
    services.programDir = AppInfo::programDir();
    services.soundPlayer = &soundPlayer;
    services.buttonSounds = &soundPlayer;
    services.soundSources = [] { return std::make_unique<PulseSoundSources>(); };
    // The source wizard's test sound, unless the user put a sound of their own there.
    TestSound::install(services.programDir);

    Session session(services);
    prompts.setOwner(session.window());
    QObject::connect(&session, &Session::shutDownFinished, &app, &QApplication::quit, Qt::QueuedConnection);

    // A logout or Ctrl+C ends Vorlin through the same shutdown as the exit button, without questions.
    SessionEnd sessionEnd(&session);
    // A later start asks for the window, wherever it is: hidden in the tray, minimized or covered.
    QObject::connect(&instance, &SingleInstance::showRequested, &session, &Session::showWindow);
    // `vorlin --record` and its kin from scripts and the desktop.
    RemoteCommands remote(&session);
    instance.setCommandHandler([&remote](const QString &command) {
        const RemoteCommands::Result result = remote.run(command);
        return SingleInstance::Answer{result.ok, result.text};
    });

    // A signal or a logout while the load waits on a message: quit() does nothing before the event
    // loop below runs, so the message's own loop is ended, and with it the start.
    bool loaded = false;
    QObject::connect(
        &session, &Session::shutDownFinished, &app,
        [&loaded] {
            if (!loaded)
                QApplication::exit(0);
        },
        Qt::QueuedConnection);
    session.load();
    loaded = true;
    if (session.isShutDown())
        return 0;
    Launcher launcher(&userSettings, session.window());
    QObject::connect(&launcher, &Launcher::sourceWizardRequested, &session, &Session::showSourceWizard);
    launcher.start();

    // Launchers and docks reach Vorlin on the session bus under its application id. Taken only now
    // that the window is up: a D-Bus activation's call waits until then.
    ApplicationBus applicationBus(AppInfo::applicationId());
    QObject::connect(&applicationBus, &ApplicationBus::activateRequested, &session, &Session::showWindow);
    applicationBus.setActions({QStringLiteral("record"), QStringLiteral("stop"), QStringLiteral("toggle"),
                               QStringLiteral("show")},
                              [&remote](const QString &action, const QString &token) {
                                  const RemoteCommands::Result result = remote.run(action, token);
                                  return result.ok ? QString() : result.text;
                              });
    if (QDBusConnection::sessionBus().isConnected() && !applicationBus.publish())
        qWarning("vorlin: launchers cannot reach this Vorlin on the session bus: %s",
                 qPrintable(applicationBus.error()));
    // A command given to this start is carried out once the window is up, as if asked later.
    if (isCommand) {
        QTimer::singleShot(0, &remote, [&remote, command = commandLine.command()] {
            const RemoteCommands::Result result = remote.run(command, activationToken());
            if (!result.ok)
                printLine(stderr, QStringLiteral("vorlin: ") + result.text);
        });
    }
    return app.exec();
}
