#include "app/launcher.h"
#include "app/mainwindow.h"
#include "app/session.h"
#include "app/sessionend.h"
#include "platform/appinfo.h"
#include "platform/audio/pulsesoundplayer.h"
#include "platform/audio/pulsesoundsources.h"
#include "platform/audio/waveaudiodevice.h"
#include "platform/clock.h"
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

int main(int argc, char **argv)
{
    registerResources();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vorlin"));
    QApplication::setApplicationDisplayName(AppInfo::title());
    QApplication::setApplicationVersion(AppInfo::version());
    QGuiApplication::setDesktopFileName(AppInfo::applicationId());
    QApplication::setWindowIcon(AppInfo::windowIcon());
    QApplication::setQuitOnLastWindowClosed(false);

    // One Vorlin per user: a second start brings the first one's window to the front and ends.
    SingleInstance instance;
    switch (instance.claim()) {
    case SingleInstance::Claim::First:
        if (!instance.error().isEmpty())
            qWarning("vorlin: later starts cannot reach this one: %s", qPrintable(instance.error()));
        break;
    case SingleInstance::Claim::Unchecked:
        qWarning("vorlin: cannot tell whether Vorlin already runs: %s", qPrintable(instance.error()));
        break;
    case SingleInstance::Claim::Another:
        if (instance.askFirstToShow())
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

    device.setLargeTakesAllowed(LongRunSettings::read(userSettings).largeTakes);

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
    return app.exec();
}
