#pragma once

#include "core/recorderhost.h"
#include "platform/desktop/systemtray.h"

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QMenu;
class QPushButton;
class XpBs;
class QTimer;
class MciChannel;
class Prompts;
class DesktopServices;
class Clock;
class UserSettings;
class GlobalHotkeys;
class StatusPanel;
class MeterBar;
class Recorder;
class Automation;
class OptionsStore;
class OptionsRecorderSettings;
class OptionsPresenter;
class OptionsFormState;
class LevelMeter;
class EncoderRunner;
class ConvertCommands;
class WavPostSaveWindow;
class OptionsWindow;
class Autostart;
class MixerLauncher;
class SoundPlayer;
class SoundSources;
class SourceWizardOpener;
class RecordingSetupWizard;
class RecoveryOffer;
class UnsavedTakeGuard;
class DeadAirWatch;
class TakeLog;

// The platform services the main window works through; main() passes the real ones, tests fakes.
struct MainWindowServices {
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
    // The level meter opens a stream of its own on the sound server; tests without one turn it off.
    bool startMeter = true;
    // The source wizard's test sound player and its list of the sound server's inputs.
    SoundPlayer *soundPlayer = nullptr;
    // The click sounds of the skinned buttons of this window and the windows it opens; main()
    // hands the same player as soundPlayer. Null: the buttons play nothing.
    SoundPlayer *buttonSounds = nullptr;
    std::function<std::unique_ptr<SoundSources>()> soundSources;
    // Where the takes left unsaved by an earlier run are looked for; empty: the recording device's
    // spool folder.
    QString spoolDirectory;
};

// The main window: a skinned frameless window with the status panel, the two meter bars and the
// buttons that drive the recorder. It loads the options and its settings file at start and writes
// them in order at exit.
class MainWindow : public QWidget, public RecorderHost
{
    Q_OBJECT
public:
    explicit MainWindow(const MainWindowServices &services, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The load sequence: hotkeys, meter, tray icon, options, settings file, first-run marker, device.
    void load();
    // The exit button: closes the device, writes the settings files, then shuts down.
    void command6();
    // Shutdown in order. Without questions (a signal, a logout) nobody is asked anything.
    void shutdown(bool askQuestions = true);
    bool isShutDown() const { return m_shutDown; }

    // Minimize and tray-on-start: hidden, to be shown again from the tray icon; where no
    // notification area can show the icon, minimized instead (and the user is told why, once).
    void hideToTray();
    // The tray menu's Exit: the Options dialog and the WAV post-save window go first, then the shutdown.
    void trayExit();
    QMenu *trayMenu() const { return m_mnutray; }
    // Tray-on-start: 2000 ms after the load, hides the window again.
    QTimer *Timer2000() const { return m_timer2000; }
    // Whether the hotkey with this id (0 Ctrl+F3, 1 Ctrl+F4, 2 Ctrl+F5) is registered now.
    bool hotkeyRegistered(int id) const;

    void AlwaysOnTop(bool on);
    bool isPinned() const { return m_pinned; }
    void writeSettingsFiles();

    Recorder *recorder() const { return m_recorder; }
    Automation *automation() const { return m_automation; }
    OptionsStore *options() const { return m_options; }
    OptionsFormState *optionsForm() const { return m_optionsForm; }
    OptionsWindow *optionsWindow() const;
    StatusPanel *statusPanel() const { return m_panel; }
    MeterBar *bar(int index) const { return index == 0 ? m_bar0 : m_bar1; }
    LevelMeter *levelMeter() const { return m_meter; }
    EncoderRunner *encoderRunner() const { return m_encoder; }
    // A button of the window by its design name ("Command2", "command6", ...).
    XpBs *button(const QString &objectName) const;
    // "Check For Updates", modeless: what the Options window's "Live Update" opens.
    void showUpdateCheckWindow();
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
    bool runencoder(const QString &switches, const QString &input, const QString &output) override;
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

protected:
    // Asks the compositor or window manager to move the window with the pointer (a left-button press
    // on a drag handle); false where the platform offers no such move.
    virtual bool startSystemMove();

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

public slots:
    void Timer2000Tick();

private slots:
    void onTrayClicked(SystemTray::Click click);
    void onHotkey(int id);

private:
    void buildUi();
    void buildTrayMenu();
    void registerHotkeys();
    void addTrayIcon();
    void showFromTray();
    XpBs *makeButton(const char *objectName, const QString &caption, const QString &toolTip,
                     QWidget *parent = nullptr);
    void fitLayoutToSize();
    void readSettingsFile();
    void ensureFirstRunMarker();
    void startMixer();
    void openHelp();
    bool autosaveFolderHasVisibleFile() const;

    MainWindowServices m_services;
    StatusPanel *m_panel = nullptr;
    MeterBar *m_bar0 = nullptr;
    MeterBar *m_bar1 = nullptr;
    OptionsStore *m_options = nullptr;
    std::unique_ptr<OptionsRecorderSettings> m_recorderSettings;
    OptionsPresenter *m_optionsPresenter = nullptr;
    OptionsFormState *m_optionsForm = nullptr;
    std::unique_ptr<Autostart> m_autostart;
    QPointer<OptionsWindow> m_optionsWindow;
    Recorder *m_recorder = nullptr;
    Automation *m_automation = nullptr;
    LevelMeter *m_meter = nullptr;
    EncoderRunner *m_encoder = nullptr;
    ConvertCommands *m_convert = nullptr;
    QPointer<WavPostSaveWindow> m_wavPostSave;
    SourceWizardOpener *m_sourceWizard = nullptr;
    QPointer<RecordingSetupWizard> m_setupWizard;
    MixerLauncher *m_mixer = nullptr;
    std::unique_ptr<UnsavedTakeGuard> m_takeGuard;
    RecoveryOffer *m_recoveryOffer = nullptr;
    DeadAirWatch *m_deadAir = nullptr;
    TakeLog *m_takeLog = nullptr;
    // Timer2000: 2 s after a start in the tray, hides the main window once more.
    QTimer *m_timer2000 = nullptr;
    QMenu *m_mnutray = nullptr;
    bool m_hotkeyRegistered[3] = {false, false, false};
    bool m_toldNoTray = false;
    QWidget *m_toolRow = nullptr;
    QSize m_fullLayoutMinimum;

    // Fields of the settings file that the window only carries from start to exit.
    QString m_carriedText;
    QString m_sizeMode;
    bool m_pinned = false;
    bool m_shutDown = false;
    // The position the settings file gave (twips). It is not applied: the window manager or the
    // compositor places the window at start. Where the window cannot learn its position (Wayland)
    // it is written back as it came.
    float m_storedLeft = 0;
    float m_storedTop = 0;

    QPoint m_dragOrigin;
    bool m_dragging = false;
};
