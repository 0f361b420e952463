#pragma once

#include "core/recorderhost.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

class QPushButton;
class QTimer;
class MciChannel;
class Prompts;
class DesktopServices;
class Clock;
class UserSettings;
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
class RecoveryOffer;
class UnsavedTakeGuard;

// The platform services the main window works through; main() passes the real ones, tests fakes.
struct MainWindowServices {
    MciChannel *device = nullptr;
    Prompts *prompts = nullptr;
    DesktopServices *desktop = nullptr;
    Clock *clock = nullptr;
    UserSettings *userSettings = nullptr;
    QString programDir;
    // The level meter opens a stream of its own on the sound server; tests without one turn it off.
    bool startMeter = true;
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

    // The load sequence: meter, options, settings file, first-run marker, device.
    void load();
    // The exit button: closes the device, writes the settings files, then shuts down.
    void command6();
    // Shutdown in order. Without questions (a signal, a logout) nobody is asked anything.
    void shutdown(bool askQuestions = true);
    bool isShutDown() const { return m_shutDown; }

    void AlwaysOnTop(bool on);
    bool isPinned() const { return m_pinned; }
    void writeSettingsFiles();

    Recorder *recorder() const { return m_recorder; }
    Automation *automation() const { return m_automation; }
    OptionsStore *options() const { return m_options; }
    OptionsFormState *optionsForm() const { return m_optionsForm; }
    StatusPanel *statusPanel() const { return m_panel; }
    MeterBar *bar(int index) const { return index == 0 ? m_bar0 : m_bar1; }
    LevelMeter *levelMeter() const { return m_meter; }
    EncoderRunner *encoderRunner() const { return m_encoder; }
    RecoveryOffer *recoveryOffer() const { return m_recoveryOffer; }
    QPushButton *button(const QString &objectName) const;

    // RecorderHost
    void restoreNormalWindow() override;
    void showLargeFileWarning() override;
    void showWavPostSaveWindow() override;
    void showConversionWindow() override;
    bool runencoder(const QString &switches, const QString &input, const QString &output) override;
    void watchencoder(const QString &input) override;
    void showOptionsWindow(int tab) override;
    void processPendingEvents() override;

signals:
    void optionsWindowRequested(int tab);
    void shutDownFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildUi();
    QPushButton *makeButton(const char *objectName, const QString &caption, const QString &toolTip);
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
    Recorder *m_recorder = nullptr;
    Automation *m_automation = nullptr;
    LevelMeter *m_meter = nullptr;
    EncoderRunner *m_encoder = nullptr;
    ConvertCommands *m_convert = nullptr;
    QPointer<WavPostSaveWindow> m_wavPostSave;
    std::unique_ptr<UnsavedTakeGuard> m_takeGuard;
    RecoveryOffer *m_recoveryOffer = nullptr;
    // Timer2000: 2 s after a start in the tray, hides the main window once more.
    QTimer *m_timer2000 = nullptr;

    // Fields of the settings file that the window only carries from start to exit.
    QString m_carriedText;
    QString m_sizeMode;
    bool m_pinned = false;
    bool m_shutDown = false;

    QPoint m_dragOrigin;
    bool m_dragging = false;
};
