#include "app/mainwindow.h"

#include "app/mainwindowsettings.h"
#include "app/unsavedtakeguard.h"
#include "automation/automation.h"
#include "automation/takelog.h"
#include "controls/lcddisplay.h"
#include "controls/meterbar.h"
#include "controls/systemcolors.h"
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
#include "platform/appinfo.h"
#include "platform/audio/mcichannel.h"
#include "platform/audio/pulsepeakstream.h"
#include "platform/audio/waveaudiodevice.h"
#include "platform/desktop/autostart.h"
#include "platform/desktop/desktopservices.h"
#include "platform/desktop/globalhotkeys.h"
#include "platform/desktop/longrunsettings.h"
#include "platform/desktop/mixerlauncher.h"
#include "platform/desktop/prompts.h"
#include "platform/desktop/usersettings.h"
#include "platform/namedtimer.h"
#include "platform/resources.h"
#include "windows/form1.h"
#include "windows/largefilewarning.h"
#include "windows/recoveryoffer.h"
#include "windows/updatecheckwindow.h"
#include "windows/wavpostsavewindow.h"
#include "wizards/recordingsetupwizard.h"
#include "wizards/sourcewizardopener.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

namespace {

constexpr int kTwipsPerPixel = 15;

int twipsToPixels(double twips)
{
    return int(std::nearbyint(twips / kTwipsPerPixel));
}

// The skin: text on the dark window, and the buttons' face (a dark blue whose XP face comes out
// slate grey) with light captions; the record button's caption is reddish.
const QColor kTitleText(0xdf, 0xe6, 0xf0);
const QColor kMeterLabelText(0x9f, 0xb0, 0xc8);
quint32 buttonFace()
{
    return SystemColors::rgb(40, 48, 80);
}
quint32 buttonText()
{
    return SystemColors::rgb(0xe8, 0xec, 0xf2);
}

// A label of the skin: drawn in its own colour and font, and transparent for the mouse so that it
// drags the window.
QLabel *skinLabel(const QString &text, const char *objectName, const QColor &color, int pixelSize,
                  qreal letterSpacing, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    QFont font = label->font();
    font.setBold(true);
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    label->setFont(font);
    return label;
}

const char *const kNoHotkeyText = "No Hotkey could be registered. Hotkeys will be disabled.";
const char *const kNoTrayText =
    "This desktop has no notification area (system tray) to keep Vorlin's icon in, so a hidden window "
    "could not be brought back. Vorlin minimizes its window instead.";
const char *const kTrayToolTip = "Right Click For Options";

// The rounded outline of the window's face.
constexpr qreal kCornerRadius = 10;

// A Wayland client cannot place its window nor learn where it is: the compositor does both.
bool compositorPlacesWindows()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

MainWindow::MainWindow(const MainWindowServices &services, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_services(services)
{
    registerResources();
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Vorlin"));
    // The tray icon shows the window's icon.
    setWindowIcon(AppInfo::windowIcon());
    // The face is painted in its rounded outline on a transparent ground, so the corners show the
    // desktop wherever windows are composited (always on Wayland); the mask set on resize cuts them
    // off where they are not (a bare X server).
    setAttribute(Qt::WA_TranslucentBackground, true);
    buildUi();

    m_options = new OptionsStore(m_services.programDir, m_services.prompts, this);
    // The store's views before anything else listens to it (see OptionsStore).
    m_optionsPresenter = new OptionsPresenter(m_options, m_panel, m_bar0, m_bar1, this);
    m_optionsForm = new OptionsFormState(m_options, this);
    if (!m_services.autostart) {
        m_autostart = std::make_unique<XdgAutostart>();
        m_services.autostart = m_autostart.get();
    }
    m_options->setAutostart(m_services.autostart);
    // The Options window lives as long as the store it edits, hidden until asked for.
    OptionsWindowServices optionsServices;
    optionsServices.store = m_options;
    optionsServices.form = m_optionsForm;
    optionsServices.prompts = m_services.prompts;
    optionsServices.desktop = m_services.desktop;
    optionsServices.userSettings = m_services.userSettings;
    optionsServices.programDir = m_services.programDir;
    optionsServices.panel = m_panel;
    optionsServices.bar0 = m_bar0;
    optionsServices.bar1 = m_bar1;
    m_optionsWindow = new OptionsWindow(optionsServices, this);
    SkinnedButton::setSoundPlayer(m_optionsWindow, m_services.buttonSounds);
    connect(this, &MainWindow::optionsWindowRequested, m_optionsWindow.data(), &OptionsWindow::showTab);
    connect(m_optionsWindow.data(), &OptionsWindow::liveUpdateRequested, this,
            &MainWindow::showUpdateCheckWindow);
    m_optionsWindow->setCommandAvailable(OptionsWindow::Command::LiveUpdate, true);
    connect(m_optionsWindow.data(), &OptionsWindow::sourceWizardRequested, this,
            &MainWindow::showSourceWizard);
    m_optionsWindow->setCommandAvailable(OptionsWindow::Command::SourceWizard, true);
    connect(m_optionsWindow.data(), &OptionsWindow::profileWizardRequested, this,
            &MainWindow::showSetupWizard);
    connect(m_optionsWindow.data(), &OptionsWindow::loadProfileRequested, this, [this](const QString &path) {
        RecordingProfile::setProfilePath(path);
        RecordingProfile::loadformfour(m_options);
    });
    for (OptionsWindow::Command c :
         {OptionsWindow::Command::ProfileWizard, OptionsWindow::Command::SaveProfile,
          OptionsWindow::Command::LoadProfile})
        m_optionsWindow->setCommandAvailable(c, true);
    m_recorderSettings = std::make_unique<OptionsRecorderSettings>(m_options);
    m_recorder = new Recorder(m_services.device, m_panel, m_recorderSettings.get(), m_services.prompts,
                              m_services.clock, this, this);
    m_automation = new Automation(m_recorder, m_options, m_services.prompts, m_services.desktop, this, this);
    m_optionsPresenter->setReadoutSource([this] { return m_recorder->elapsedText(); },
                                         [this] { return m_recorder->sizeText(); });
    connect(m_options, &OptionsStore::showOptionsRequested, this, &MainWindow::showOptionsWindow);
    m_takeGuard = std::make_unique<UnsavedTakeGuard>(m_recorder, m_automation, m_services.prompts);
    m_recoveryOffer = new RecoveryOffer(
        m_services.spoolDirectory.isEmpty() ? WaveAudioDevice::spoolDirectory() : m_services.spoolDirectory,
        m_services.prompts, m_services.desktop, m_recorderSettings.get(), this, &m_recorder->paths(), this);

    const LongRunSettings longRun = LongRunSettings::read(*m_services.userSettings);
    m_deadAir =
        new DeadAirWatch(m_recorder, m_services.device, m_panel, m_services.tray, m_services.clock, this);
    m_deadAir->setEnabled(longRun.deadAirWarning);
    m_deadAir->setThresholdDb(longRun.deadAirThresholdDb);
    m_deadAir->setDelaySeconds(longRun.deadAirDelaySeconds);
    m_takeLog = new TakeLog(m_recorder, m_options, m_services.programDir, this);
    m_takeLog->setEnabled(longRun.takeLog);

    m_meter = new LevelMeter(std::make_unique<PulsePeakStream>(), *m_services.prompts, this);
    m_encoder = new EncoderRunner(m_options, &m_recorder->paths(), m_services.desktop, m_panel, this);
    connect(m_encoder, &EncoderRunner::encoderFinished, m_takeLog, &TakeLog::mp3Finished);
    connect(m_encoder, &EncoderRunner::conversionWindowRequested, this,
            [this](ConversionStatus *status, const TakePaths *paths, DesktopServices *desktop,
                   const LcdDisplay *lcd1, QWidget *owner) {
                Form1::showModalWithClickSounds(status, paths, desktop, lcd1, owner, m_services.buttonSounds);
            });
    m_convert = new ConvertCommands(m_encoder, m_options, m_services.prompts, m_services.desktop, this);
    connect(button(QStringLiteral("command10")), &XpBs::clicked, m_convert, &ConvertCommands::command10);
    connect(button(QStringLiteral("command12")), &XpBs::clicked, m_convert, &ConvertCommands::command12);

    m_mixer = new MixerLauncher(this);
    connect(m_mixer, &MixerLauncher::failed, this, [this] {
        m_services.prompts->message(QStringLiteral(
            "Could not open the Mixer. If your Soundcard uses it's own mixing panel, you will need to "
            "set your desired recording source from there."));
    });
    SourceWizardServices wizardServices;
    wizardServices.prompts = m_services.prompts;
    wizardServices.desktop = m_services.desktop;
    wizardServices.soundPlayer = m_services.soundPlayer;
    wizardServices.soundSources = m_services.soundSources;
    wizardServices.programDir = m_services.programDir;
    m_sourceWizard = new SourceWizardOpener(wizardServices, this);

    m_timer2000 = makeNamedTimer(this, "Timer2000", 2000, true, &MainWindow::Timer2000Tick);
    buildTrayMenu();

    // Timers that run from the window's creation.
    m_recorder->startLengthPoll();
    m_recorder->startIntroLater();
    m_automation->armAutostop();
    // The timed-recording clock ticks from the window's creation to exit, shown or not.
    TimedRecording *timed = m_options->timedRecording();
    timed->setClock(m_services.clock);
    connect(timed, &TimedRecording::dorecordRequested, m_recorder, &Recorder::dorecordAutomatic);
    connect(timed, &TimedRecording::dostopRequested, m_recorder, [this] {
        m_recorder->setStopReason(QStringLiteral("timed"));
        m_recorder->dostop();
    });
    timed->startClock();
    m_meter->attachBars(m_bar0, m_bar1, [this] { return m_options->intOption(Opt::ShowMeterPercent) == 1; });
}

MainWindow::~MainWindow() = default;

XpBs *MainWindow::makeButton(const char *objectName, const QString &caption, const QString &toolTip,
                             QWidget *parent)
{
    // The rounded XP face in the skin's colours: hover shows an orange ring, the keyboard focus a
    // blue one.
    auto *b = new XpBs(caption, 3, parent ? parent : this);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setToolTip(toolTip);
    b->setAccessibleName(toolTip);
    b->setBackColor(buttonFace());
    b->setForeColor(buttonText());
    b->setDesktopServices(m_services.desktop);
    b->setSoundPlayer(m_services.buttonSounds);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

OptionsWindow *MainWindow::optionsWindow() const
{
    return m_optionsWindow;
}

XpBs *MainWindow::button(const QString &objectName) const
{
    return findChild<XpBs *>(objectName);
}

void MainWindow::buildUi()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(12, 8, 12, 12);
    root->setSpacing(8);
    // The window keeps the sizes its settings give it (as small as 326 x 197); fitLayoutToSize()
    // leaves out what does not fit, instead of the layout growing the window.
    root->setSizeConstraint(QLayout::SetNoConstraint);

    // Title strip: the name (a drag handle) and the two window buttons.
    auto *title = new QHBoxLayout;
    title->setSpacing(4);
    title->addWidget(skinLabel(QStringLiteral("VORLIN"), "Image2", kTitleText, 15, 3, this));
    title->addStretch();
    XpBs *minimize = makeButton("chameleonButton1", QStringLiteral("&_"), QStringLiteral("Minimize"));
    XpBs *exitButton = makeButton("command6", QStringLiteral("&x"), QStringLiteral("Exit The Program"));
    for (XpBs *b : {minimize, exitButton}) {
        b->setFixedSize(24, 20);
        title->addWidget(b);
    }
    root->addLayout(title);

    m_panel = new StatusPanel(this);
    root->addWidget(m_panel, 1);

    // The meter: bar 1 is the left channel's, bar 0 the right's.
    auto *meter = new QGridLayout;
    meter->setHorizontalSpacing(6);
    meter->setVerticalSpacing(3);
    QLabel *left = skinLabel(QStringLiteral("L"), "Picture1", kMeterLabelText, 0, 0, this);
    QLabel *right = skinLabel(QStringLiteral("R"), "Picture6", kMeterLabelText, 0, 0, this);
    m_bar1 = new MeterBar(this);
    m_bar1->setObjectName(QStringLiteral("bar1"));
    m_bar1->setToolTip(QStringLiteral("Recording Level ( L )"));
    m_bar1->setAccessibleName(QStringLiteral("Recording Level ( L )"));
    m_bar0 = new MeterBar(this);
    m_bar0->setObjectName(QStringLiteral("bar0"));
    m_bar0->setToolTip(QStringLiteral("Recording Level ( R )"));
    m_bar0->setAccessibleName(QStringLiteral("Recording Level ( R )"));
    meter->addWidget(left, 0, 0);
    meter->addWidget(m_bar1, 0, 1);
    meter->addWidget(right, 1, 0);
    meter->addWidget(m_bar0, 1, 1);
    meter->setColumnStretch(1, 1);
    root->addLayout(meter);

    auto *transport = new QHBoxLayout;
    transport->setSpacing(6);
    XpBs *record = makeButton("Command2", QStringLiteral("&Record"), QStringLiteral("Enable recording"));
    record->setForeColor(SystemColors::rgb(0xff, 0xd0, 0xd0));
    XpBs *stop = makeButton("Command3", QStringLiteral("S&top"), QStringLiteral("Stop the recording"));
    XpBs *play = makeButton("Command4", QStringLiteral("&Play"), QStringLiteral("Playback the recording"));
    XpBs *save = makeButton("command5", QStringLiteral("&Save"), QStringLiteral("Save a recording to disk"));
    XpBs *reset = makeButton("Command1", QStringLiteral("R&eset"),
                             QStringLiteral("Reset the recorder ready for new recording"));
    for (XpBs *b : {record, stop, play, save, reset}) {
        b->setFixedHeight(30);
        transport->addWidget(b);
    }
    root->addLayout(transport);

    // The tools: left out when the window is small.
    m_toolRow = new QWidget(this);
    m_toolRow->setObjectName(QStringLiteral("ToolRow"));
    auto *tools = new QHBoxLayout(m_toolRow);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(4);
    XpBs *mixer = makeButton("command7", QStringLiteral("&Mixer"),
                             QStringLiteral("Select and adjust recording source/level"), m_toolRow);
    XpBs *wizard = makeButton("command9", QStringLiteral("&Wizard"),
                              QStringLiteral("Open the recording wizard"), m_toolRow);
    XpBs *profile = makeButton("chameleonbutton4", QStringLiteral("Pro&files"),
                               QStringLiteral("Select a recording profile"), m_toolRow);
    XpBs *optionsButton = makeButton("command11", QStringLiteral("&Options"),
                                     QStringLiteral("Program and recording options"), m_toolRow);
    XpBs *folder = makeButton("chameleonbutton2", QStringLiteral("&Autosaves"),
                              QStringLiteral("Open the autosave directory"), m_toolRow);
    XpBs *toMp3 = makeButton("command10", QStringLiteral("WAV\u2192MP&3"),
                             QStringLiteral("Convert a Wav file to an Mp3"), m_toolRow);
    XpBs *toWav = makeButton("command12", QStringLiteral("MP3\u2192WA&V"),
                             QStringLiteral("Convert an Mp3 to a Wav file"), m_toolRow);
    XpBs *help = makeButton("XpBs1", QStringLiteral("&Help"), QStringLiteral("Open The Helpfile"), m_toolRow);
    for (XpBs *b : {mixer, wizard, profile, optionsButton, folder, toMp3, toWav, help}) {
        b->setFixedHeight(24);
        // Each takes the room of its caption, so the long ones are not cut.
        tools->addWidget(b, b->sizeHint().width());
    }
    root->addWidget(m_toolRow);

    connect(record, &XpBs::clicked, this, [this] {
        if (m_recorder->doreset())
            m_recorder->dorecord();
    });
    connect(stop, &XpBs::clicked, this, [this] {
        m_automation->setTakeNumber(1);
        m_recorder->setStopReason(QStringLiteral("button"));
        m_recorder->dostop();
    });
    connect(play, &XpBs::clicked, this, [this] { m_recorder->doplayback(); });
    connect(save, &XpBs::clicked, this, [this] { m_recorder->dosave(); });
    connect(reset, &XpBs::clicked, this, [this] {
        if (m_recorder->doreset())
            m_automation->setTakeNumber(1);
    });
    connect(mixer, &XpBs::clicked, this, &MainWindow::startMixer);
    connect(wizard, &XpBs::clicked, this, [this] { showSetupWizard(-1); });
    connect(profile, &XpBs::clicked, this, [this] { showSetupWizard(RecordingSetupWizard::ProfilePage); });
    connect(optionsButton, &XpBs::clicked, this, [this] { showOptionsWindow(-1); });
    connect(folder, &XpBs::clicked, this,
            [this] { m_services.desktop->openFolder(m_options->textOption(Opt::AutosaveDir)); });
    connect(help, &XpBs::clicked, this, &MainWindow::openHelp);
    connect(minimize, &XpBs::clicked, this, &MainWindow::hideToTray);
    connect(exitButton, &XpBs::clicked, this, &MainWindow::command6);

    // What the whole layout needs; below that the window leaves out the tools and three displays.
    m_fullLayoutMinimum = root->totalMinimumSize();
    resize(twipsToPixels(8160), twipsToPixels(5835));
}

void MainWindow::fitLayoutToSize()
{
    const bool compact = width() < m_fullLayoutMinimum.width() || height() < m_fullLayoutMinimum.height();
    m_toolRow->setVisible(!compact);
    for (int i = 1; i < 4; ++i)
        m_panel->display(i)->setVisible(!compact);
}

void MainWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, QColor(0x3a, 0x44, 0x55));
    g.setColorAt(0.08, QColor(0x2a, 0x31, 0x3d));
    g.setColorAt(1.0, QColor(0x1b, 0x20, 0x29));
    QPainterPath path;
    path.addRoundedRect(r, kCornerRadius, kCornerRadius);
    p.fillPath(path, g);
    p.setPen(QPen(QColor(0x0e, 0x11, 0x16), 1));
    p.drawPath(path);
    p.setPen(QPen(QColor(255, 255, 255, 28), 1));
    p.drawLine(QPointF(12, 1.5), QPointF(width() - 12, 1.5));
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitLayoutToSize();
    // X11 shapes the window by this mask; on Wayland it is the input region, so the corners let
    // clicks through to what they show.
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

bool MainWindow::startSystemMove()
{
    QWindow *window = windowHandle();
    return window && window->startSystemMove();
}

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    // The background moves the window; other buttons do nothing. The compositor's or window
    // manager's own move is the only one a Wayland window has; where the platform offers none (a
    // bare X server) the window follows the pointer itself.
    if (event->button() == Qt::LeftButton) {
        m_dragging = !startSystemMove();
        m_dragOrigin = event->position().toPoint();
    }
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        move(pos() + event->position().toPoint() - m_dragOrigin);
}

void MainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The window manager's close (Alt+F4) is an exit like the exit button; Cancel keeps the window.
    if (!m_shutDown)
        shutdown(true);
    event->setAccepted(m_shutDown);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Takes an earlier run left unsaved are offered once the user sees the window: a start in the tray
    // shows it only until Timer2000 hides it again, so there the offer waits for the next showing.
    if (!m_shutDown && !m_timer2000->isActive())
        m_recoveryOffer->offerSoon();
}

void MainWindow::load()
{
    m_automation->setTakeNumber(1);
    registerHotkeys();

    if (m_services.startMeter) {
        m_meter->setBufferSize(800);
        m_meter->openmeter();
    }

    addTrayIcon();
    m_options->load();

    readSettingsFile();
    ensureFirstRunMarker();
    m_recorder->stopReadout();
    m_recorder->reopenEmpty();

    if (m_options->intOption(Opt::TrayOnStart) == 1)
        m_timer2000->start();
}

void MainWindow::readSettingsFile()
{
    const std::optional<MainWindowSettings> read = MainWindowSettings::read(m_services.programDir);
    if (!read) {
        m_bar0->setBarBackColor(16777215);
        m_bar1->setBarBackColor(16777215);
        m_bar0->setBarForeColor(0);
        m_bar1->setBarForeColor(0);
        return;
    }
    const MainWindowSettings &s = *read;
    m_storedLeft = s.windowLeft;
    m_storedTop = s.windowTop;
    if (s.pinOnTop == 1)
        AlwaysOnTop(true);

    LcdDisplay *lcd1 = m_panel->LCD1();
    lcd1->setBacklightColor(s.lcd1BacklightColor);
    lcd1->setUnlitColor(s.lcd1UnlitColor);
    lcd1->setLitColor(s.lcd1LitColor);
    m_bar0->setBarBackColor(s.lcd1BacklightColor);
    m_bar1->setBarBackColor(s.lcd1BacklightColor);
    m_panel->setAllBacklightColor(s.lcd1BacklightColor);
    m_panel->setAllUnlitColor(s.lcd1UnlitColor);
    m_panel->setAllLitColor(s.lcd1LitColor);

    m_carriedText = s.carriedText;

    m_options->setOption(Opt::Autorun, s.OptAutorun);
    m_options->setOption(Opt::TrayOnStart, s.OptTrayOnStart);
    m_sizeMode = s.windowSizeMode;
    m_options->setOption(Opt::AutostopBySize, s.OptAutostopBySize);
    m_options->setOption(Opt::AutostopByLength, s.OptAutostopByLength);
    m_options->setOption(Opt::AutostopSizeMB, s.OptAutostopSizeMB);
    m_options->setOption(Opt::AutostopLengthMin, s.OptAutostopLengthMin);

    if (m_options->intOption(Opt::TrayOnStart) == 1)
        hideToTray();

    if (const std::optional<QSize> twips = MainWindowSettings::windowSizeForMode(m_sizeMode))
        resize(twipsToPixels(twips->width()), twipsToPixels(twips->height()));
}

void MainWindow::ensureFirstRunMarker()
{
    if (MainWindowSettings::firstRunMarkerExists(m_services.programDir))
        return;
    MainWindowSettings::createFirstRunMarker(m_services.programDir);
    showSourceWizard();
}

void MainWindow::showSourceWizard()
{
    m_sourceWizard->open();
}

void MainWindow::writeSettingsFiles()
{
    MainWindowSettings s;
    s.OptAutostopBySize = m_options->intOption(Opt::AutostopBySize);
    s.OptAutostopByLength = m_options->intOption(Opt::AutostopByLength);
    s.OptAutostopSizeMB = m_options->intOption(Opt::AutostopSizeMB);
    s.OptAutostopLengthMin = m_options->intOption(Opt::AutostopLengthMin);
    s.setWindowHeight(float(height() * kTwipsPerPixel));
    if (compositorPlacesWindows()) {
        // What this client is told of its position on Wayland means nothing: the stored one goes
        // back unchanged for the next X11 session.
        s.windowLeft = m_storedLeft;
        s.windowTop = m_storedTop;
    } else {
        s.windowLeft = float(x() * kTwipsPerPixel);
        s.windowTop = float(y() * kTwipsPerPixel);
    }
    s.OptOutputWav = m_options->boolOption(Opt::OutputWav);
    s.OptOutputMp3 = m_options->boolOption(Opt::OutputMp3);
    s.carriedText = m_carriedText;
    s.windowSizeMode = m_sizeMode;
    s.lcd1BacklightColor = m_panel->LCD1()->BacklightColor();
    s.lcd1UnlitColor = m_panel->LCD1()->UnlitColor();
    s.lcd1LitColor = m_panel->LCD1()->LitColor();
    s.lcd2BacklightColor = m_panel->LCD2()->BacklightColor();
    s.lcd2UnlitColor = m_panel->LCD2()->UnlitColor();
    s.lcd2LitColor = m_panel->LCD2()->LitColor();
    s.OptAutorun = m_options->intOption(Opt::Autorun);
    s.OptTrayOnStart = m_options->intOption(Opt::TrayOnStart);
    // Written from whether the window is pinned now, so a pin read at startup lasts.
    s.pinOnTop = m_pinned ? 1 : 0;
    s.write(m_services.programDir);
    MainWindowSettings::writeWindowPosition(m_services.programDir, s.windowTop, s.windowLeft);
}

void MainWindow::command6()
{
    // Asked before anything of the exit happens, so that Cancel leaves everything as it was.
    if (!m_shutDown && !m_takeGuard->settleBeforeExit())
        return;
    m_recorder->closeDevice();
    writeSettingsFiles();
    shutdown(true);
}

bool MainWindow::autosaveFolderHasVisibleFile() const
{
    QDirIterator it(m_options->textOption(Opt::AutosaveDir), QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        // The take log kept beside the autosaves is no recording to warn about.
        if (it.nextFileInfo().fileName() != QLatin1String(TakeLog::FileName))
            return true;
    }
    return false;
}

void MainWindow::shutdown(bool askQuestions)
{
    if (m_shutDown)
        return;
    if (askQuestions && !m_takeGuard->settleBeforeExit())
        return;
    // Ended by a signal while the question was open.
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_recoveryOffer->stop();

    m_services.tray->remove();
    for (int id = 0; id < 3; ++id) {
        if (m_hotkeyRegistered[id]) {
            m_services.hotkeys->unregisterHotkey(id);
            m_hotkeyRegistered[id] = false;
        }
    }

    if (askQuestions && m_options->intOption(Opt::WarnAutosavedOnExit) == 1 &&
        autosaveFolderHasVisibleFile()) {
        if (m_services.prompts->question(QStringLiteral(
                "You have saved files in the autosave directory. If you wish to keep these files, please "
                "copy them "
                "to another location to avoid them being overwritten next time the autosave feature is used. "
                "Would you like to open the autosave directory now? ( You can prevent this dialog from being "
                "shown in the future by clicking Options>Autosave and deselecting it.")))
            m_services.desktop->openFolder(m_options->textOption(Opt::AutosaveDir));
    }

    m_takeGuard->keepForRecovery();
    m_recorder->closeDevice();
    m_takeLog->flushAll();
    writeSettingsFiles();

    m_options->timedRecording()->stopClock();
    m_encoder->Timer7()->stop();
    m_meter->Timer6()->stop();
    m_deadAir->timer()->stop();
    m_recorder->Timer5()->stop();
    m_automation->Timer4()->stop();
    m_recorder->Timer3()->stop();
    m_recorder->Timer2()->stop();

    m_options->save();
    // The Options window goes with the store it edits (its file is written just above).
    if (m_optionsWindow) {
        m_optionsWindow->hide();
        m_optionsWindow->deleteLater();
    }
    if (m_wavPostSave)
        m_wavPostSave->close();
    if (m_setupWizard)
        m_setupWizard->close();

    hide();
    emit shutDownFinished();
}

void MainWindow::buildTrayMenu()
{
    m_mnutray = new QMenu(QStringLiteral("File"), this);
    m_mnutray->setObjectName(QStringLiteral("mnutray"));
    QAction *reccy = m_mnutray->addAction(QStringLiteral("Record"));
    reccy->setObjectName(QStringLiteral("reccy"));
    QAction *stop = m_mnutray->addAction(QStringLiteral("Stop"));
    stop->setObjectName(QStringLiteral("stop"));
    QAction *seoppy = m_mnutray->addSeparator();
    seoppy->setObjectName(QStringLiteral("seoppy"));
    QAction *exity = m_mnutray->addAction(QStringLiteral("Exit"));
    exity->setObjectName(QStringLiteral("exity"));

    // Queued like the clicks that open the menu: each runs when the UI thread is next idle.
    connect(reccy, &QAction::triggered, m_recorder, &Recorder::dorecord, Qt::QueuedConnection);
    connect(
        stop, &QAction::triggered, m_recorder,
        [this] {
            m_recorder->setStopReason(QStringLiteral("tray"));
            m_recorder->dostop();
        },
        Qt::QueuedConnection);
    connect(exity, &QAction::triggered, this, &MainWindow::trayExit, Qt::QueuedConnection);
}

void MainWindow::registerHotkeys()
{
    const QList<GlobalHotkeys::Hotkey> hotkeys{
        {0, QKeyCombination(Qt::ControlModifier, Qt::Key_F3), QStringLiteral("dorecord"),
         QStringLiteral("Start recording")},
        {1, QKeyCombination(Qt::ControlModifier, Qt::Key_F4), QStringLiteral("dostop"),
         QStringLiteral("Stop recording")},
        {2, QKeyCombination(Qt::ControlModifier, Qt::Key_F5), QStringLiteral("doreset"),
         QStringLiteral("Reset the recorder")}};
    const QList<bool> results = m_services.hotkeys->registerHotkeys(hotkeys);
    bool any = false;
    for (int id = 0; id < 3; ++id) {
        m_hotkeyRegistered[id] = id < results.size() && results.at(id);
        any = any || m_hotkeyRegistered[id];
    }
    if (!any)
        m_services.prompts->message(QString::fromLatin1(kNoHotkeyText), Prompts::Icon::Information);
    // A key arrives while the UI thread dispatches events; it runs when that pass is done, never
    // in the middle of an operation.
    connect(m_services.hotkeys, &GlobalHotkeys::activated, this, &MainWindow::onHotkey, Qt::QueuedConnection);
}

bool MainWindow::hotkeyRegistered(int id) const
{
    return id >= 0 && id < 3 && m_hotkeyRegistered[id];
}

void MainWindow::onHotkey(int id)
{
    if (m_shutDown)
        return;
    // No reset before the record: Ctrl+F3 records into a take that is held.
    if (id == 0)
        m_recorder->dorecord();
    else if (id == 1) {
        m_recorder->setStopReason(QStringLiteral("hotkey"));
        m_recorder->dostop();
    } else
        m_recorder->doreset();
}

void MainWindow::addTrayIcon()
{
    SystemTray *tray = m_services.tray;
    connect(tray, &SystemTray::clicked, this, &MainWindow::onTrayClicked, Qt::QueuedConnection);
    tray->add();
    tray->setIcon(windowIcon());
    tray->setToolTip(QString::fromLatin1(kTrayToolTip));
}

void MainWindow::onTrayClicked(SystemTray::Click click)
{
    // While the large-file warning waits for its button the icon stays quiet.
    if (m_shutDown || LargeFileWarningOpen())
        return;
    if (click == SystemTray::Click::Left)
        showFromTray();
    else if (click == SystemTray::Click::Right)
        m_services.tray->popUpMenu(m_mnutray);
    // A double click has shown the window with its first click already.
}

void MainWindow::showFromTray()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void MainWindow::Timer2000Tick()
{
    m_timer2000->stop();
    hideToTray();
}

void MainWindow::hideToTray()
{
    if (m_services.tray->isAvailable()) {
        hide();
        return;
    }
    // Never hide what nothing could show again. The message comes first: a box owned by a window
    // that is already minimized may be minimized with it.
    if (!m_toldNoTray) {
        m_toldNoTray = true;
        m_services.prompts->message(QString::fromLatin1(kNoTrayText), Prompts::Icon::Information);
    }
    showMinimized();
}

void MainWindow::trayExit()
{
    if (m_shutDown)
        return;
    // Unloading the Options dialog saves the options file; the WAV post-save window goes with it.
    m_options->save();
    if (m_wavPostSave)
        m_wavPostSave->close();
    shutdown(true);
}

void MainWindow::AlwaysOnTop(bool on)
{
    m_pinned = on;
    // On Wayland Qt hands the hint to the compositor through the shell protocols that carry one; the
    // common desktop shell (xdg-shell) has none, and there the window is simply not pinned, while
    // the pin state is kept and written back for the next X11 session.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible)
        show();
}

void MainWindow::startMixer()
{
    // A mixer that does not come up is reported through m_mixer's failed().
    m_mixer->launch();
}

void MainWindow::openHelp()
{
    HelpPage::open(m_services.desktop, m_services.programDir);
}

void MainWindow::restoreNormalWindow()
{
    if (isMinimized() || isMaximized())
        showNormal();
}

void MainWindow::showLargeFileWarning()
{
    LargeFileWarning warning(m_services.userSettings, this);
    SkinnedButton::setSoundPlayer(&warning, m_services.buttonSounds);
    raise();
    warning.exec();
}

void MainWindow::showWavPostSaveWindow()
{
    if (!m_wavPostSave) {
        m_wavPostSave =
            new WavPostSaveWindow(&m_recorder->paths(), m_services.desktop, m_panel->LCD1(), this);
        SkinnedButton::setSoundPlayer(m_wavPostSave, m_services.buttonSounds);
    }
    m_wavPostSave->present();
}

void MainWindow::showConversionWindow()
{
    m_encoder->showConversionWindow(this);
}

bool MainWindow::runencoder(const QString &switches, const QString &input, const QString &output)
{
    const bool started = m_encoder->runencoder(switches, input, output);
    m_takeLog->mp3Started(input, output, m_encoder->lastConversionId(), started, m_encoder->startError());
    return started;
}

void MainWindow::watchencoder(const QString &input)
{
    m_encoder->watchencoder(input);
}

void MainWindow::showOptionsWindow(int tab)
{
    emit optionsWindowRequested(tab);
}

RecordingSetupWizard *MainWindow::showSetupWizard(int page)
{
    if (m_optionsWindow)
        m_optionsWindow->hide();
    if (!m_setupWizard)
        m_setupWizard = new RecordingSetupWizard(m_options, m_services.prompts, this);
    if (m_setupWizard->isMinimized())
        m_setupWizard->showNormal();
    else
        m_setupWizard->show();
    if (page == RecordingSetupWizard::ProfilePage)
        m_setupWizard->showPage(page);
    m_setupWizard->raise();
    m_setupWizard->activateWindow();
    return m_setupWizard;
}

RecordingSetupWizard *MainWindow::setupWizard() const
{
    return m_setupWizard;
}

void MainWindow::showUpdateCheckWindow()
{
    UpdateCheckWindow::present(m_services.userSettings, m_services.prompts, m_services.programDir, this);
}

void MainWindow::processPendingEvents()
{
    QCoreApplication::processEvents();
}
