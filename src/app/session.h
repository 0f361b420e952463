#pragma once

#include "core/recorderhost.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QMenu;
class QTimer;
class XpBs;
class MciChannel;
class Prompts;
class DesktopServices;
class Clock;
class UserSettings;
class GlobalHotkeys;
class SystemTray;
class Autostart;
class SoundPlayer;
class SoundSources;
class MainWindow;
class DesktopControls;
class StatusPanel;
class MeterBar;
class Recorder;
class Automation;
class OptionsStore;
class OptionsRecorderSettings;
class OptionsPresenter;
class OptionsFormState;
class OptionsWindow;
class LevelMeter;
class EncoderRunner;
class PeakStream;
class Preflight;
class SoundActivation;
class QAction;
class ConvertCommands;
class WavPostSaveWindow;
class MixerLauncher;
class SourceWizardOpener;
class RecordingSetupWizard;
class RecoveryOffer;
class UnsavedTakeGuard;
class DeadAirWatch;
class RecentTakesWindow;
class TakeLog;
class SaveFolders;

// The platform services a session works through; main() passes the real ones, tests fakes. Each
// outlives the session.
struct SessionServices {
    MciChannel *device = nullptr;
    Prompts *prompts = nullptr;
    DesktopServices *desktop = nullptr;
    Clock *clock = nullptr;
    UserSettings *userSettings = nullptr;
    // Ctrl+F3, Ctrl+F4 and Ctrl+F5 from whichever application has the focus.
    GlobalHotkeys *hotkeys = nullptr;
    // The notification-area icon that brings the hidden window back.
    SystemTray *tray = nullptr;
    // Where "Autorun on system boot" writes; the desktop's autostart folder when null.
    Autostart *autostart = nullptr;
    QString programDir;
    // The default autosave folder and where save dialogs first open; empty: the "Vorlin" folder in
    // the user's music folder (SaveFolders::recordingsDir()).
    QString recordingsDir;
    // The level meter opens a stream of its own on the sound server; tests without one turn it off.
    bool startMeter = true;
    // The source wizard's test sound player and its list of the sound server's inputs.
    SoundPlayer *soundPlayer = nullptr;
    // The click sounds of the skinned buttons of the main window and the windows it opens; main()
    // hands the same player as soundPlayer. Null: the buttons play nothing.
    SoundPlayer *buttonSounds = nullptr;
    std::function<std::unique_ptr<SoundSources>()> soundSources;
    // The captures that listen to the input before a timed or unattended run; empty: the sound
    // server's.
    std::function<std::unique_ptr<PeakStream>()> peakStreams;
    // Where the takes left unsaved by an earlier run are looked for; empty: the recording device's
    // spool folder.
    QString spoolDirectory;
};

// One run of Vorlin: the composition root that builds the main window and every subsystem
// (recorder, automation, options, meter, encoder, windows, tray and hotkeys) and connects them. It
// loads the options and the window's settings file at start and writes them in order at exit; it
// is the recorder's host, opening the windows the take's workflow asks for.
class Session : public QObject, public RecorderHost
{
    Q_OBJECT
public:
    explicit Session(const SessionServices &services, QObject *parent = nullptr);
    ~Session() override;

    MainWindow *window() const { return m_window.get(); }

    // The load sequence: hotkeys, meter, tray icon, options, settings file, first-run marker, device.
    void load();
    // The exit button: closes the device, writes the settings files, then shuts down.
    void command6();
    // Shutdown in order. Without questions (a signal, a logout) nobody is asked anything.
    void shutdown(bool askQuestions = true);
    bool isShutDown() const { return m_shutDown; }

    void hideToTray();
    // Brings the window forward from wherever it is: hidden in the tray, minimized or covered.
    // activationToken: the one a launcher gave a later start, which lets the window come forward on
    // Wayland; empty when there is none.
    void showWindow(const QString &activationToken = QString());
    // The tray menu's Exit: the Options dialog and the WAV post-save window go first, then the shutdown.
    void trayExit();
    QMenu *trayMenu() const;
    // Tray-on-start: 2000 ms after the load, hides the window again.
    QTimer *Timer2000() const;
    void Timer2000Tick();
    // Whether the hotkey with this id (0 Ctrl+F3, 1 Ctrl+F4, 2 Ctrl+F5) is registered now.
    bool hotkeyRegistered(int id) const;

    void writeSettingsFiles();

    Recorder *recorder() const { return m_recorder; }
    Automation *automation() const { return m_automation; }
    OptionsStore *options() const { return m_options; }
    OptionsFormState *optionsForm() const { return m_optionsForm; }
    OptionsWindow *optionsWindow() const;
    StatusPanel *statusPanel() const;
    MeterBar *bar(int index) const;
    LevelMeter *levelMeter() const { return m_meter; }
    EncoderRunner *encoderRunner() const { return m_encoder; }
    Preflight *preflight() const { return m_preflight; }
    SoundActivation *soundActivation() const { return m_soundActivation; }
    // "Record On Sound": the Record button's menu, the tray menu and Ctrl+L arm and disarm it.
    QAction *recordOnSoundAction() const { return m_recordOnSound; }
    // A person pressed Stop (the button, Ctrl+F4, the tray, a command): sound activation stops
    // waiting too, unless the Stop ends a playback.
    void stopWaitingForSound();
    // A button of the main window by its design name ("Command2", "command6", ...).
    XpBs *button(const QString &objectName) const;
    // "Check For Updates", modeless: what the Options window's "Live Update" opens.
    void showUpdateCheckWindow();
    // A desktop notification of text, unless the window is shown (not hidden to the tray, not
    // minimized).
    void notifyWhenHidden(const QString &text);
    // "Recent Takes", from the tray menu, the Autosaves button's menu and Ctrl+H.
    void showRecentTakes();
    RecentTakesWindow *recentTakesWindow() const;
    SourceWizardOpener *sourceWizard() const { return m_sourceWizard; }
    // The open Recording Setup Wizard, or null.
    RecordingSetupWizard *setupWizard() const;
    RecoveryOffer *recoveryOffer() const { return m_recoveryOffer; }
    DeadAirWatch *deadAirWatch() const { return m_deadAir; }
    TakeLog *takeLog() const { return m_takeLog; }

    // RecorderHost
    void restoreNormalWindow() override;
    void showLargeFileWarning() override;
    void showWavPostSaveWindow() override;
    void showConversionWindow() override;
    bool runencoder(const QString &switches, const QString &input, const QString &output,
                    const QDateTime &recorded) override;
    QString compressedPathFor(const QString &wavPath) const override;
    void watchencoder(const QString &input) override;
    void showOptionsWindow(int tab) override;
    void processPendingEvents() override;

public slots:
    // The Recording Source Selection Wizard, modeless and with the focus (the launcher at the first
    // start, the Options window's button).
    void showSourceWizard();
    // The Recording Setup Wizard, modeless and with the focus, a new one or the open one brought
    // forward; page 6 selects the profile page, any other keeps the page it is on. The Options
    // window is hidden.
    RecordingSetupWizard *showSetupWizard(int page);

signals:
    // The Options window on a tab (-1: the tab it showed last).
    void optionsWindowRequested(int tab);
    void shutDownFinished();

private:
    void buildOptions();
    void buildTakeWorkflow();
    void buildTools();
    // The More tab's settings (LongRunSettings), from the user settings to what they govern.
    void applyLongRunSettings();
    // The device keeps the input for the next take as the user settings and the quality say.
    void applyPreRoll();
    void connectButtons();
    // The ways to arm sound activation, and what shows it is armed.
    void connectSoundActivation();
    // The unsaved take's questions before an exit; false: the user cancelled the exit.
    bool settleBeforeExit();
    void connectDesktopControls();
    void startClocks();
    void readSettingsFile();
    void ensureFirstRunMarker();
    bool autosaveFolderHasVisibleFile() const;
    void stopTimers();
    void logUnwritten(const char *what, const QString &path);

    SessionServices m_services;
    std::unique_ptr<Autostart> m_autostart;
    std::unique_ptr<MainWindow> m_window;
    DesktopControls *m_desktopControls = nullptr;
    OptionsStore *m_options = nullptr;
    std::unique_ptr<OptionsRecorderSettings> m_recorderSettings;
    OptionsPresenter *m_optionsPresenter = nullptr;
    OptionsFormState *m_optionsForm = nullptr;
    QPointer<OptionsWindow> m_optionsWindow;
    Recorder *m_recorder = nullptr;
    Automation *m_automation = nullptr;
    LevelMeter *m_meter = nullptr;
    EncoderRunner *m_encoder = nullptr;
    Preflight *m_preflight = nullptr;
    bool m_preflightWanted = false;
    bool m_preflightQueued = false;
    int m_preRollMs = 0;
    ConvertCommands *m_convert = nullptr;
    std::unique_ptr<SaveFolders> m_saveFolders;
    QPointer<WavPostSaveWindow> m_wavPostSave;
    QPointer<RecentTakesWindow> m_recentTakes;
    SourceWizardOpener *m_sourceWizard = nullptr;
    QPointer<RecordingSetupWizard> m_setupWizard;
    MixerLauncher *m_mixer = nullptr;
    std::unique_ptr<UnsavedTakeGuard> m_takeGuard;
    RecoveryOffer *m_recoveryOffer = nullptr;
    DeadAirWatch *m_deadAir = nullptr;
    TakeLog *m_takeLog = nullptr;
    SoundActivation *m_soundActivation = nullptr;
    QAction *m_recordOnSound = nullptr;
    bool m_shutDown = false;
    QStringList m_unwrittenLogged;
};
