/*
 * Builds the recorder program's parts around one main window and wires them together. The
 * constructor creates the options store and its views, then the recorder with automation, logging,
 * metering, encoder and preflight, then tools and desktop controls. It then connects buttons,
 * shortcuts and timers in that order, since each step reads members that earlier steps set. load
 * reads the stored options and window settings and arms the option listeners. Every exit path ends
 * in shutdown, which m_shutDown lets run once: it settles the unsaved take, writes the options and
 * settings files, stops timers and emits shutDownFinished.
 */
#include "app/session.h"

#include "app/desktopcontrols.h"
#include "app/mainwindow.h"
#include "app/mainwindowsettings.h"
#include "app/unsavedtakeguard.h"
#include "automation/automation.h"
#include "automation/preflight.h"
#include "automation/soundactivation.h"
#include "automation/takelog.h"
#include "controls/lcddisplay.h"
#include "controls/meterbar.h"
#include "controls/meterscale.h"
#include "controls/skinnedbutton.h"
#include "controls/xpbs.h"
#include "convert/conversionstatus.h"
#include "convert/convertcommands.h"
#include "convert/encoderrunner.h"
#include "core/deadairwatch.h"
#include "core/recorder.h"
#include "core/statuspanel.h"
#include "meter/levelmeter.h"
#include "options/helppage.h"
#include "options/optionsformstate.h"
#include "options/optionspresenter.h"
#include "options/optionsrecordersettings.h"
#include "options/optionsstore.h"
#include "options/optionswindow.h"
#include "options/recordingprofile.h"
#include "options/timedrecording.h"
#include "platform/audio/pulsepeakstream.h"
#include "platform/audio/waveaudiodevice.h"
#include "platform/desktop/autostart.h"
#include "platform/desktop/desktopservices.h"
#include "platform/desktop/longrunsettings.h"
#include "platform/desktop/mixerlauncher.h"
#include "platform/desktop/prompts.h"
#include "platform/desktop/savefolders.h"
#include "platform/desktop/windowfront.h"
#include "windows/form1.h"
#include "windows/largefilewarning.h"
#include "windows/recenttakeswindow.h"
#include "windows/recoveryoffer.h"
#include "windows/updatecheckwindow.h"
#include "windows/wavpostsavewindow.h"
#include "wizards/recordingsetupwizard.h"
#include "wizards/sourcewizardopener.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QShortcut>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>

namespace {

const char *const kMixerFailedText =
    "Could not open the Mixer. If your Soundcard uses it's own mixing panel, you will need to "
    "set your desired recording source from there.";

const char *const kAutosavesLeftText =
    "You have saved files in the autosave directory. If you wish to keep these files, please "
    "copy them "
    "to another location to avoid them being overwritten next time the autosave feature is used. "
    "Would you like to open the autosave directory now? ( You can prevent this dialog from being "
    "shown in the future by clicking Options>Autosave and deselecting it.";

} // namespace

Session::Session(const SessionServices &services, QObject *parent)
    : QObject(parent), m_services(services), m_window(std::make_unique<MainWindow>(services.desktop, services.buttonSounds))
{
    // Without an autostart service from outside, the session owns an XdgAutostart and points
    // m_services.autostart at it; this must happen before buildOptions hands the pointer to the
    // store.
    if (!m_services.autostart) {
        m_autostart = std::make_unique<XdgAutostart>();
        m_services.autostart = m_autostart.get();
    }
    // The handler returns whether the window may close: shutdown(true) can be cancelled at the
    // unsaved-take question, which leaves m_shutDown false and the window open.
    m_window->setCloseHandler([this] {
        if (!m_shutDown)
            shutdown(true);
        return m_shutDown;
    });
    // Takes an earlier run left unsaved are offered once the user sees the window: a start in the tray
    // shows it only until Timer2000 hides it again, so there the offer waits for the next showing.
    connect(m_window.get(), &MainWindow::shown, this, [this] {
        // An active Timer2000 means a tray start is about to hide the window again, so the offer
        // is skipped for this showing.
        if (!m_shutDown && !Timer2000()->isActive())
            m_recoveryOffer->offerSoon();
    });

    // These steps depend on each other in this order: buildTakeWorkflow uses the store, presenter
    // and save folders from buildOptions; buildTools uses the encoder; the connect steps need the
    // buttons, the tray menu and the recorder.
    buildOptions();
    buildTakeWorkflow();
    buildTools();
    m_desktopControls =
        new DesktopControls(m_services.hotkeys, m_services.tray, m_services.prompts, m_window.get(), this);
    m_desktopControls->setUserSettings(m_services.userSettings);
    connectButtons();
    connectDesktopControls();
    connectSoundActivation();
    startClocks();
}

Session::~Session() = default;

void Session::buildOptions()
{
    m_options = new OptionsStore(m_services.programDir, m_services.prompts, this);
    // An empty recordings folder is replaced by the default before the store and SaveFolders
    // receive it, so both use the same folder.
    if (m_services.recordingsDir.isEmpty())
        m_services.recordingsDir = SaveFolders::recordingsDir();
    m_options->setDefaultAutosaveDir(m_services.recordingsDir);
    m_saveFolders = std::make_unique<SaveFolders>(m_services.userSettings, m_services.recordingsDir);
    // The store's views before anything else listens to it (see OptionsStore).
    m_optionsPresenter = new OptionsPresenter(m_options, statusPanel(), bar(0), bar(1), this);
    m_optionsForm = new OptionsFormState(m_options, this);
    m_options->setAutostart(m_services.autostart);
    // The Options window lives as long as the store it edits, hidden until asked for.
    OptionsWindowServices optionsServices;
    optionsServices.store = m_options;
    optionsServices.form = m_optionsForm;
    optionsServices.prompts = m_services.prompts;
    optionsServices.desktop = m_services.desktop;
    optionsServices.userSettings = m_services.userSettings;
    optionsServices.programDir = m_services.programDir;
    // Runs each time the Options window asks; m_automation is still null until buildTakeWorkflow,
    // and the name is empty until then.
    optionsServices.nextAutosaveName = [this](const QString &pattern) {
        return m_automation ? QFileInfo(m_automation->nextAutosavePath(pattern)).fileName() : QString();
    };
    optionsServices.panel = statusPanel();
    optionsServices.bar0 = bar(0);
    optionsServices.bar1 = bar(1);
    // Parented to the main window; shutdown hides it and deletes it later, and later methods check
    // m_optionsWindow before using it.
    m_optionsWindow = new OptionsWindow(optionsServices, m_window.get());
    SkinnedButton::setSoundPlayer(m_optionsWindow, m_services.buttonSounds);
    connect(this, &Session::optionsWindowRequested, m_optionsWindow.data(), &OptionsWindow::showTab);
    connect(m_optionsWindow.data(), &OptionsWindow::liveUpdateRequested, this,
            &Session::showUpdateCheckWindow);
    m_optionsWindow->setCommandAvailable(OptionsWindow::Command::LiveUpdate, true);
    connect(m_optionsWindow.data(), &OptionsWindow::userSettingsChanged, this, &Session::applyLongRunSettings);
    connect(m_optionsWindow.data(), &OptionsWindow::sourceWizardRequested, this, &Session::showSourceWizard);
    m_optionsWindow->setCommandAvailable(OptionsWindow::Command::SourceWizard, true);
    connect(m_optionsWindow.data(), &OptionsWindow::profileWizardRequested, this, &Session::showSetupWizard);
    // The profile path is set before loading, so loadformfour reads the chosen file into the
    // store.
    connect(m_optionsWindow.data(), &OptionsWindow::loadProfileRequested, this, [this](const QString &path) {
        RecordingProfile::setProfilePath(path);
        RecordingProfile::loadformfour(m_options);
    });
    for (OptionsWindow::Command c :
         {OptionsWindow::Command::ProfileWizard, OptionsWindow::Command::SaveProfile,
          OptionsWindow::Command::LoadProfile})
        m_optionsWindow->setCommandAvailable(c, true);
}

void Session::buildTakeWorkflow()
{
    m_recorderSettings = std::make_unique<OptionsRecorderSettings>(m_options);
    // The recorder receives the settings adapter, device, panel, prompts and clock; both trailing
    // arguments are this session.
    m_recorder = new Recorder(m_services.device, statusPanel(), m_recorderSettings.get(), m_services.prompts,
                              m_services.clock, this, this);
    m_recorder->setSaveFolders(m_saveFolders.get());
    m_automation = new Automation(m_recorder, m_options, m_services.prompts, m_services.desktop, this, this);
    // The readout texts are fetched through the recorder at each call, not copied once.
    m_optionsPresenter->setReadoutSource([this] { return m_recorder->elapsedText(); },
                                         [this] { return m_recorder->sizeText(); });
    connect(m_options, &OptionsStore::showOptionsRequested, this, &Session::showOptionsWindow);
    m_takeGuard = std::make_unique<UnsavedTakeGuard>(m_recorder, m_automation, m_services.prompts);
    // A spool directory given from outside overrides WaveAudioDevice's default; the Preflight
    // lambda below follows the same rule, so both look at one folder.
    m_recoveryOffer = new RecoveryOffer(
        m_services.spoolDirectory.isEmpty() ? WaveAudioDevice::spoolDirectory() : m_services.spoolDirectory,
        m_services.prompts, m_services.desktop, m_recorderSettings.get(), this, &m_recorder->paths(), this);
    m_recoveryOffer->setSaveFolders(m_saveFolders.get());

    m_deadAir = new DeadAirWatch(m_recorder, m_services.device, statusPanel(), m_services.tray,
                                 m_services.clock, this);
    m_takeLog = new TakeLog(m_recorder, m_options, m_services.programDir, this);
    m_soundActivation = new SoundActivation(m_recorder, m_automation, m_services.device, statusPanel(), this);

    m_meter = new LevelMeter(std::make_unique<PulsePeakStream>(), *m_services.prompts, this);
    // While a take records, the meter shows the take's own audio rather than capture it twice.
    m_meter->followTake(m_services.device->meterFeed());
    m_encoder = new EncoderRunner(m_options, &m_recorder->paths(), m_services.desktop, statusPanel(), this);
    connect(m_encoder, &EncoderRunner::encoderFinished, m_takeLog, &TakeLog::mp3Finished);
    connect(m_encoder, &EncoderRunner::conversionWindowRequested, this,
            [this](ConversionStatus *status, const TakePaths *paths, DesktopServices *desktop,
                   const LcdDisplay *lcd1, QWidget *owner) {
                Form1::showModalWithClickSounds(status, paths, desktop, lcd1, owner, m_services.buttonSounds);
            });
    // Preflight opens its own peak streams through a factory from outside when one is given, and
    // otherwise through one that makes PulsePeakStream; it asks for the meter's current source
    // each time it checks.
    m_preflight = new Preflight(
        m_options,
        m_services.peakStreams ? m_services.peakStreams
                               : std::function<std::unique_ptr<PeakStream>()>(
                                     [] { return std::make_unique<PulsePeakStream>(); }),
        [this] { return m_meter->source(); },
        [this] {
            return m_services.spoolDirectory.isEmpty() ? WaveAudioDevice::spoolDirectory()
                                                       : m_services.spoolDirectory;
        },
        this);
    connect(m_preflight, &Preflight::finished, this, [this](const QStringList &problems) {
        // The check finishes later, so its warning is dropped when the session has shut down in
        // the meantime.
        if (!problems.isEmpty() && !m_shutDown)
            m_services.prompts->message(PreflightCheck::message(problems), Prompts::Icon::Warning);
    });
    // Applied once while building; userSettingsChanged from the Options window applies it again.
    applyLongRunSettings();
}

void Session::applyLongRunSettings()
{
    // Each call reads the settings afresh and pushes every value into its component, so running it
    // again only repeats the same values.
    const LongRunSettings longRun = LongRunSettings::read(*m_services.userSettings);
    m_services.device->setLargeTakesAllowed(longRun.largeTakes);
    m_services.device->setSavedFilesTagged(longRun.tagWavFiles);
    m_recoveryOffer->setWavTagged(longRun.tagWavFiles);
    m_deadAir->setEnabled(longRun.deadAirWarning);
    m_deadAir->setThresholdDb(longRun.deadAirThresholdDb);
    m_deadAir->setDelaySeconds(longRun.deadAirDelaySeconds);
    m_takeLog->setEnabled(longRun.takeLog);
    m_automation->setNamePattern(longRun.autosaveNamePattern);
    m_window->setMeterScaleShown(longRun.meterDbScale);
    m_encoder->setOutputFormat(longRun.compressedFormat, longRun.tagMp3Files);
    m_optionsPresenter->setCompressedFormatName(CompressedFormats::name(longRun.compressedFormat));
    m_preflight->setCompressedFormat(longRun.compressedFormat);
    m_preflightWanted = longRun.preflightCheck;
    // Example: 1.5 seconds becomes 1500 ms; int() drops any fraction of a millisecond.
    m_preRollMs = int(longRun.preRollSeconds * 1000);
    applyPreRoll();
    m_soundActivation->setTrigger(longRun.soundThresholdDb, longRun.soundStartSeconds, longRun.soundStopSeconds);
    // The threshold mark is redrawn only while armed; arming and disarming are drawn by the
    // armedChanged handler.
    if (m_soundActivation->isArmed()) {
        for (int i = 0; i < 2; ++i)
            bar(i)->setThresholdMark(MeterScale::positionOf(longRun.soundThresholdDb));
    }
}

void Session::buildTools()
{
    m_convert =
        new ConvertCommands(m_encoder, m_options, m_services.prompts, m_services.desktop, m_window.get());
    m_convert->setSaveFolders(m_saveFolders.get());
    m_mixer = new MixerLauncher(this);
    connect(m_mixer, &MixerLauncher::failed, this,
            [this] { m_services.prompts->message(QString::fromLatin1(kMixerFailedText)); });
    SourceWizardServices wizardServices;
    wizardServices.prompts = m_services.prompts;
    wizardServices.desktop = m_services.desktop;
    wizardServices.soundPlayer = m_services.soundPlayer;
    wizardServices.soundSources = m_services.soundSources;
    wizardServices.programDir = m_services.programDir;
    m_sourceWizard = new SourceWizardOpener(wizardServices, m_window.get());
}

void Session::connectButtons()
{
    // Looks each button up in the window by its object name; the session is the connection's
    // context.
    auto clicked = [this](const char *name, auto &&slot) {
        connect(button(QString::fromLatin1(name)), &XpBs::clicked, this, slot);
    };
    clicked("Command2", [this] {
        // Unlike a record from the desktop controls or a command, the button resets first and
        // records only when resetForNewTake returns true.
        if (m_recorder->resetForNewTake())
            m_recorder->dorecord();
    });
    clicked("Command3", [this] {
        // Stopping by button disarms sound activation (except during playback), puts the take
        // number back to 1 and logs "button" as the reason.
        stopWaitingForSound();
        m_automation->setTakeNumber(1);
        m_recorder->setStopReason(QStringLiteral("button"));
        m_recorder->dostop();
    });
    clicked("Command4", [this] { m_recorder->doplayback(); });
    clicked("command5", [this] { m_recorder->dosave(); });
    clicked("Command1", [this] {
        // The take number goes back to 1 only when doreset returns true.
        if (m_recorder->doreset())
            m_automation->setTakeNumber(1);
    });
    clicked("command7", [this] { m_mixer->launch(); });
    clicked("command9", [this] { showSetupWizard(-1); });
    clicked("chameleonbutton4", [this] { showSetupWizard(RecordingSetupWizard::ProfilePage); });
    clicked("command11", [this] { showOptionsWindow(-1); });
    const auto openAutosaves = [this] { m_services.desktop->openFolder(m_options->textOption(Opt::AutosaveDir)); };
    clicked("chameleonbutton2", openAutosaves);
    // The Autosaves button's menu (right click, or the menu key): its folder, and the takes recorded.
    XpBs *autosaves = button(QStringLiteral("chameleonbutton2"));
    // ActionsContextMenu makes the button's actions its right-click menu, so both actions added
    // below appear there.
    autosaves->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *openFolder = new QAction(QStringLiteral("Open Autosave Folder"), autosaves);
    openFolder->setObjectName(QStringLiteral("openAutosaveFolder"));
    auto *recent = new QAction(QStringLiteral("Recent Takes"), autosaves);
    recent->setObjectName(QStringLiteral("recentTakes"));
    autosaves->addActions({openFolder, recent});
    connect(openFolder, &QAction::triggered, this, openAutosaves);
    connect(recent, &QAction::triggered, this, &Session::showRecentTakes);
    // And from the keyboard, anywhere in the window.
    auto *recentKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), m_window.get());
    recentKey->setObjectName(QStringLiteral("recentTakesKey"));
    connect(recentKey, &QShortcut::activated, this, &Session::showRecentTakes);
    connect(button(QStringLiteral("command10")), &XpBs::clicked, m_convert, &ConvertCommands::command10);
    connect(button(QStringLiteral("command12")), &XpBs::clicked, m_convert, &ConvertCommands::command12);
    clicked("XpBs1", [this] { HelpPage::open(m_services.desktop, m_services.programDir); });
    clicked("chameleonButton1", [this] { hideToTray(); });
    clicked("command6", [this] { command6(); });
}

void Session::connectSoundActivation()
{
    // One action is shared by the Record button, the window and the tray menu, so its check state
    // is the same in all three.
    m_recordOnSound = new QAction(QStringLiteral("Record On Sound"), this);
    m_recordOnSound->setObjectName(QStringLiteral("recordOnSound"));
    m_recordOnSound->setCheckable(true);
    m_recordOnSound->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    m_recordOnSound->setShortcutContext(Qt::WindowShortcut);
    // The Record button's menu (right click, or the menu key) and, anywhere in the window, Ctrl+L.
    XpBs *record = button(QStringLiteral("Command2"));
    record->setContextMenuPolicy(Qt::ActionsContextMenu);
    record->addAction(m_recordOnSound);
    m_window->addAction(m_recordOnSound);
    // And in the tray menu, for a window that waits hidden through the night.
    QMenu *tray = trayMenu();
    const QList<QAction *> items = tray->actions();
    // Inserted before the tray menu's third item; a menu with two items or fewer gets it appended,
    // since a null position appends.
    tray->insertAction(items.size() > 2 ? items.at(2) : nullptr, m_recordOnSound);
    connect(m_recordOnSound, &QAction::triggered, this, [this](bool on) {
        // setArmed returns false when arming fails, which is reported as a warning.
        if (!m_soundActivation->setArmed(on))
            m_services.prompts->message(QStringLiteral("Sound activation needs the sound server: it is not "
                                                       "armed."),
                                        Prompts::Icon::Warning);
    });
    connect(m_soundActivation, &SoundActivation::armedChanged, this, [this](bool on) {
        m_recordOnSound->setChecked(on);
        // -1 is passed to the bars while disarmed; while armed the mark sits at the threshold's
        // position on the meter scale.
        const double mark = on ? MeterScale::positionOf(m_soundActivation->thresholdDb()) : -1.0;
        for (int i = 0; i < 2; ++i)
            bar(i)->setThresholdMark(mark);
    });
}

void Session::stopWaitingForSound()
{
    // Stop during a playback stops the playback: listening back to a take ends no waiting.
    if (m_recorder->isPlaying())
        return;
    m_soundActivation->setArmed(false);
}

void Session::connectDesktopControls()
{
    // Record from the desktop controls calls dorecord directly, without a reset first.
    connect(m_desktopControls, &DesktopControls::recordRequested, m_recorder, &Recorder::dorecord);
    connect(m_desktopControls, &DesktopControls::stopRequested, m_recorder, [this](const QString &reason) {
        stopWaitingForSound();
        m_recorder->setStopReason(reason);
        m_recorder->dostop();
    });
    connect(m_desktopControls, &DesktopControls::resetRequested, m_recorder, &Recorder::doreset);
    connect(m_desktopControls, &DesktopControls::exitRequested, this, &Session::trayExit);
    connect(m_desktopControls, &DesktopControls::recentTakesRequested, this, &Session::showRecentTakes);
}

void Session::startClocks()
{
    // Timers that run from the window's creation.
    m_recorder->startLengthPoll();
    // These recorder and automation timers start here, before load runs.
    m_recorder->startIntroLater();
    m_automation->armAutostop();
    // The timed-recording clock is on from the window's creation to exit, shown or not (it rests
    // while timed recording is off and nobody looks at it).
    TimedRecording *timed = m_options->timedRecording();
    timed->setClock(m_services.clock);
    connect(timed, &TimedRecording::dorecordRequested, m_recorder, &Recorder::dorecordAutomatic);
    connect(timed, &TimedRecording::dostopRequested, m_recorder, [this] {
        // Read before dostop, after which nothing records; the notice is only given when a take
        // was really stopped.
        const bool recording = m_recorder->isRecordingTake();
        m_recorder->setStopReason(QStringLiteral("timed"));
        m_recorder->dostop();
        if (recording)
            notifyWhenHidden(QStringLiteral("Timed recording stopped."));
    });
    // What happened while nobody could see the window is told by a desktop notification.
    connect(m_recorder, &Recorder::takeSaved, this, [this](const QString &path) {
        notifyWhenHidden(QStringLiteral("Saved %1").arg(QFileInfo(path).fileName()));
    });
    connect(m_encoder, &EncoderRunner::encoderFinished, this, [this](int, bool ok, const QString &errorLine) {
        const QString format = CompressedFormats::name(m_encoder->outputFormat());
        notifyWhenHidden(ok ? QStringLiteral("The %1 conversion is done.").arg(format)
                            : QStringLiteral("The %1 conversion failed: %2").arg(format, errorLine));
    });
    connect(m_automation, &Automation::unattendedRunFinished, this, [this](int takes) {
        notifyWhenHidden(QStringLiteral("Unattended recording finished after %1 takes.").arg(takes));
    });
    // Started after the connections above, so requests from its first tick already reach the
    // recorder.
    timed->startClock();
    // The percent option is read through this lambda at each tick, so a change shows without
    // attaching again.
    m_meter->attachBars(bar(0), bar(1), [this] { return m_options->intOption(Opt::ShowMeterPercent) == 1; });
    // The percentage switch reaches the bars at the meter's next tick, resting or not.
    connect(m_options, &OptionsStore::optionChanged, m_meter, [this](OptionKey key) {
        if (key == Opt::ShowMeterPercent)
            m_meter->wake();
    });
}

OptionsWindow *Session::optionsWindow() const
{
    return m_optionsWindow;
}

StatusPanel *Session::statusPanel() const
{
    return m_window->statusPanel();
}

MeterBar *Session::bar(int index) const
{
    return m_window->bar(index);
}

XpBs *Session::button(const QString &objectName) const
{
    return m_window->button(objectName);
}

QMenu *Session::trayMenu() const
{
    return m_desktopControls->trayMenu();
}

QTimer *Session::Timer2000() const
{
    return m_desktopControls->Timer2000();
}

void Session::Timer2000Tick()
{
    m_desktopControls->Timer2000Tick();
}

bool Session::hotkeyRegistered(int id) const
{
    return m_desktopControls->hotkeyRegistered(id);
}

void Session::hideToTray()
{
    m_desktopControls->hideToTray();
}

void Session::showWindow(const QString &activationToken)
{
    // A window that has been shut down is not brought back.
    if (!m_shutDown)
        bringToFront(m_window.get(), activationToken);
}

void Session::load()
{
    // load's order matters: the tray icon exists before readSettingsFile may hide to the tray, and
    // the options are loaded before that file overrides some of them.
    m_automation->setTakeNumber(1);
    m_desktopControls->registerHotkeys();

    // With startMeter false the meter is not opened at start.
    if (m_services.startMeter) {
        m_meter->setBufferSize(800);
        m_meter->openmeter();
    }

    m_desktopControls->addTrayIcon();
    m_options->load();

    readSettingsFile();
    ensureFirstRunMarker();
    m_recorder->stopReadout();
    m_recorder->reopenEmpty();

    // When starting in the tray, Timer2000 hides the window again after it has been shown.
    if (m_options->intOption(Opt::TrayOnStart) == 1)
        Timer2000()->start();

    // Armed from now on (the Options window, the setup wizard, a profile): checked once the
    // change is through, when the user settings ask for it. Options loaded at start were armed
    // before.
    // The input is kept in the format the next take records in.
    connect(m_options, &OptionsStore::optionChanged, this, [this](OptionKey key) {
        // The pre-roll buffer follows the recording format, so it is set again when the quality
        // changes.
        if (key == Opt::RecordingQuality)
            applyPreRoll();
    });
    connect(m_options, &OptionsStore::optionChanged, this, [this](OptionKey key) {
        // Only when checks are wanted, the option is timed or unattended recording, and it was
        // switched to 1.
        if (!m_preflightWanted || (key != Opt::TimedRecord && key != Opt::Unattended) ||
            m_options->intOption(key) != 1 || m_preflightQueued)
            return;
        // The flag and the zero-delay timer gather several changes into one check; example: a
        // profile switching on both timed and unattended recording in one pass gives a single
        // check.
        m_preflightQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_preflightQueued = false;
            m_preflight->check();
        });
    });
}

void Session::readSettingsFile()
{
    const std::optional<MainWindowSettings> read = MainWindowSettings::read(m_services.programDir);
    // Without a settings file the window takes its default look and no stored option is applied.
    if (!read) {
        m_window->applyDefaultLook();
        return;
    }
    const MainWindowSettings &s = *read;
    m_window->applySettings(s);
    m_options->setOption(Opt::Autorun, s.OptAutorun);
    m_options->setOption(Opt::TrayOnStart, s.OptTrayOnStart);
    m_options->setOption(Opt::AutostopBySize, s.OptAutostopBySize);
    m_options->setOption(Opt::AutostopByLength, s.OptAutostopByLength);
    m_options->setOption(Opt::AutostopSizeMB, s.OptAutostopSizeMB);
    m_options->setOption(Opt::AutostopLengthMin, s.OptAutostopLengthMin);

    // Hiding to the tray comes before the stored size and position are applied.
    if (m_options->intOption(Opt::TrayOnStart) == 1)
        hideToTray();
    m_window->applyStoredSize();
    m_window->applyStoredPosition();
}

void Session::ensureFirstRunMarker()
{
    // On a first start the marker is written and the source wizard opens; when the marker cannot
    // be written, the failure is only logged and the next start is treated as a first start again.
    if (MainWindowSettings::firstRunMarkerExists(m_services.programDir))
        return;
    if (!MainWindowSettings::createFirstRunMarker(m_services.programDir))
        logUnwritten("the first-run marker", MainWindowSettings::firstRunMarkerPath(m_services.programDir));
    showSourceWizard();
}

void Session::logUnwritten(const char *what, const QString &path)
{
    // A write at exit that failed cannot be shown to anyone any more; it is logged for whoever
    // looks, once for each file however often the exit tries it.
    if (m_unwrittenLogged.contains(path))
        return;
    // Example: command6 and then shutdown both write the settings file; a failing path is warned
    // about once.
    m_unwrittenLogged << path;
    qWarning("vorlin: %s could not be written: %s", what, qPrintable(path));
}

void Session::applyPreRoll()
{
    const RecordingFormat f = m_options->recordingFormat();
    m_services.device->setPreRoll(m_preRollMs, {f.sampleRate, f.channels, f.bitsPerSample});
}

void Session::showSourceWizard()
{
    m_sourceWizard->open();
}

void Session::writeSettingsFiles()
{
    // The options fields are filled from the store, the rest by the window; the position file gets
    // the same top and left that go into the settings file.
    MainWindowSettings s;
    s.OptAutostopBySize = m_options->intOption(Opt::AutostopBySize);
    s.OptAutostopByLength = m_options->intOption(Opt::AutostopByLength);
    s.OptAutostopSizeMB = m_options->intOption(Opt::AutostopSizeMB);
    s.OptAutostopLengthMin = m_options->intOption(Opt::AutostopLengthMin);
    s.OptOutputWav = m_options->boolOption(Opt::OutputWav);
    s.OptOutputMp3 = m_options->boolOption(Opt::OutputMp3);
    s.OptAutorun = m_options->intOption(Opt::Autorun);
    s.OptTrayOnStart = m_options->intOption(Opt::TrayOnStart);
    m_window->fillSettings(s);
    if (!s.write(m_services.programDir))
        logUnwritten("the window's settings file", MainWindowSettings::filePath(m_services.programDir));
    if (!MainWindowSettings::writeWindowPosition(m_services.programDir, s.windowTop, s.windowLeft))
        logUnwritten("the window's position file", MainWindowSettings::positionFilePath(m_services.programDir));
}

bool Session::settleBeforeExit()
{
    // No sound starts a take while the exit asks about the one there is; Cancel leaves it waiting.
    const bool armed = m_soundActivation->isArmed();
    m_soundActivation->setArmed(false);
    const bool settled = m_takeGuard->settleBeforeExit();
    if (!settled && armed && !m_shutDown)
        m_soundActivation->setArmed(true);
    return settled;
}

void Session::command6()
{
    // Asked before anything of the exit happens, so that Cancel leaves everything as it was.
    if (!m_shutDown && !settleBeforeExit())
        return;
    // The device is closed and the settings written before shutdown, which does both again;
    // logUnwritten keeps a failing file to one warning.
    m_recorder->closeDevice();
    writeSettingsFiles();
    shutdown(true);
}

bool Session::autosaveFolderHasVisibleFile() const
{
    // QDir::Files lists only files, and the iterator does not descend into subfolders, so a folder
    // that holds nothing but the take log gives false.
    QDirIterator it(m_options->textOption(Opt::AutosaveDir), QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        // The take log kept beside the autosaves is no recording to warn about.
        if (it.nextFileInfo().fileName() != QLatin1String(TakeLog::FileName))
            return true;
    }
    return false;
}

void Session::stopTimers()
{
    m_options->timedRecording()->stopClock();
    m_encoder->stopTimers();
    m_meter->stopTimers();
    m_deadAir->stopTimers();
    m_automation->stopTimers();
    m_recorder->stopTimers();
}

void Session::shutdown(bool askQuestions)
{
    // m_shutDown makes every later call return here, from any exit path.
    if (m_shutDown)
        return;
    if (askQuestions && !settleBeforeExit())
        return;
    // Ended by a signal while the question was open.
    if (m_shutDown)
        return;
    // Set before the steps below, so anything they trigger that reaches shutdown returns at once.
    m_shutDown = true;
    m_recoveryOffer->stop();
    m_desktopControls->stop();

    // The autosave reminder is only asked on exits that ask questions, and only when the option is
    // 1 and a file other than the take log is there.
    if (askQuestions && m_options->intOption(Opt::WarnAutosavedOnExit) == 1 &&
        autosaveFolderHasVisibleFile()) {
        if (m_services.prompts->question(QString::fromLatin1(kAutosavesLeftText)))
            m_services.desktop->openFolder(m_options->textOption(Opt::AutosaveDir));
    }

    // The take is kept for recovery before the device is closed and the log flushed.
    m_takeGuard->keepForRecovery();
    m_recorder->closeDevice();
    m_takeLog->flushAll();
    writeSettingsFiles();
    stopTimers();

    // A failed options save is only logged, since nobody can be asked at this point.
    if (!m_options->save())
        logUnwritten("the options file", m_options->optionsFilePath());
    // The Options window goes with the store it edits (its file is written just above).
    if (m_optionsWindow) {
        m_optionsWindow->hide();
        m_optionsWindow->deleteLater();
    }
    if (m_wavPostSave)
        m_wavPostSave->close();
    if (m_setupWizard)
        m_setupWizard->close();

    m_window->hide();
    emit shutDownFinished();
}

void Session::trayExit()
{
    if (m_shutDown)
        return;
    // Unloading the Options dialog saves the options file; the WAV post-save window goes with it.
    if (!m_options->save())
        logUnwritten("the options file", m_options->optionsFilePath());
    if (m_wavPostSave)
        m_wavPostSave->close();
    // shutdown(true) may still be cancelled at the unsaved-take question.
    shutdown(true);
}

void Session::restoreNormalWindow()
{
    // A minimized or maximized window comes back to its normal size; a normal one is left alone.
    if (m_window->isMinimized() || m_window->isMaximized())
        m_window->showNormal();
}

void Session::showLargeFileWarning()
{
    LargeFileWarning warning(m_services.userSettings, m_window.get());
    SkinnedButton::setSoundPlayer(&warning, m_services.buttonSounds);
    // The main window is raised before the modal warning runs, so the warning appears over it.
    m_window->raise();
    warning.exec();
}

void Session::showWavPostSaveWindow()
{
    // Created once and kept; later calls present the same window.
    if (!m_wavPostSave) {
        m_wavPostSave = new WavPostSaveWindow(&m_recorder->paths(), m_services.desktop, statusPanel()->LCD1(),
                                              m_window.get());
        SkinnedButton::setSoundPlayer(m_wavPostSave, m_services.buttonSounds);
    }
    m_wavPostSave->present();
}

void Session::showConversionWindow()
{
    m_encoder->showConversionWindow(m_window.get());
}

bool Session::runencoder(const QString &switches, const QString &input, const QString &output,
                         const QDateTime &recorded)
{
    const bool started = m_encoder->runencoder(switches, input, output, recorded);
    // The start is logged whether or not it succeeded, with the conversion id and any start error.
    m_takeLog->mp3Started(input, output, m_encoder->lastConversionId(), started, m_encoder->startError());
    return started;
}

QString Session::compressedPathFor(const QString &wavPath) const
{
    return TakePaths::compressedPathFor(wavPath, CompressedFormats::extension(m_encoder->outputFormat()));
}

void Session::watchencoder(const QString &input)
{
    m_encoder->watchencoder(input);
}

void Session::showOptionsWindow(int tab)
{
    emit optionsWindowRequested(tab);
}

RecordingSetupWizard *Session::showSetupWizard(int page)
{
    // The Options window is hidden before the wizard comes forward.
    if (m_optionsWindow)
        m_optionsWindow->hide();
    if (!m_setupWizard)
        m_setupWizard = new RecordingSetupWizard(m_options, m_services.prompts, m_window.get());
    // Only the profile page is chosen explicitly; any other page value leaves the wizard on the
    // page it shows.
    if (page == RecordingSetupWizard::ProfilePage)
        m_setupWizard->showPage(page);
    bringToFront(m_setupWizard);
    return m_setupWizard;
}

RecordingSetupWizard *Session::setupWizard() const
{
    return m_setupWizard;
}

void Session::notifyWhenHidden(const QString &text)
{
    // Nothing is sent while the window is visible and not minimized; a hidden or minimized window
    // gets a tray notification.
    if (m_window->isVisible() && !m_window->isMinimized())
        return;
    m_services.tray->notify(QStringLiteral("Vorlin"), text);
}

RecentTakesWindow *Session::recentTakesWindow() const
{
    return m_recentTakes;
}

void Session::showRecentTakes()
{
    // Created once, reading the take log file from the program's folder.
    if (!m_recentTakes)
        m_recentTakes = new RecentTakesWindow(QDir(m_services.programDir).filePath(QString::fromLatin1(TakeLog::FileName)),
                                              m_services.desktop, m_window.get());
    bringToFront(m_recentTakes);
}

void Session::showUpdateCheckWindow()
{
    UpdateCheckWindow::present(m_services.userSettings, m_services.prompts, m_services.programDir,
                               m_window.get());
}

void Session::processPendingEvents()
{
    // Runs the events already waiting before returning.
    QCoreApplication::processEvents();
}
