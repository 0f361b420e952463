#include "app/mainwindow.h"

#include "app/mainwindowsettings.h"
#include "automation/automation.h"
#include "controls/lcddisplay.h"
#include "controls/meterbar.h"
#include "convert/conversionstatus.h"
#include "convert/convertcommands.h"
#include "convert/encoderrunner.h"
#include "core/recorder.h"
#include "core/statuspanel.h"
#include "meter/levelmeter.h"
#include "options/optionsformstate.h"
#include "options/optionspresenter.h"
#include "options/optionsrecordersettings.h"
#include "options/optionsstore.h"
#include "options/timedrecording.h"
#include "platform/desktopservices.h"
#include "platform/mcichannel.h"
#include "platform/prompts.h"
#include "platform/pulsepeakstream.h"
#include "platform/usersettings.h"
#include "windows/form1.h"
#include "windows/largefilewarning.h"
#include "windows/wavpostsavewindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr int kTwipsPerPixel = 15;

int twipsToPixels(double twips)
{
    return int(std::nearbyint(twips / kTwipsPerPixel));
}

const char *const kStyle = R"(
QPushButton {
    color: #e8ecf2; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4a5668, stop:1 #2c3442);
    border: 1px solid #1a1f28; border-radius: 5px; padding: 4px 8px; font-weight: 600;
}
QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5b6a80, stop:1 #364052); }
QPushButton:pressed { background: #232a35; padding-top: 5px; padding-bottom: 3px; }
QPushButton#Command2 { color: #ffd0d0; }
QPushButton#chameleonButton1, QPushButton#command6 {
    padding: 0px; min-width: 22px; max-width: 22px; min-height: 18px; max-height: 18px; border-radius: 4px;
}
QPushButton#command6:hover { background: #b23a3a; }
QLabel#Image2 { color: #dfe6f0; font-size: 15px; font-weight: 700; letter-spacing: 3px; }
QLabel#Picture1, QLabel#Picture6 { color: #9fb0c8; font-weight: 700; }
)";

} // namespace

MainWindow::MainWindow(const MainWindowServices &services, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_services(services)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Vorlin"));
    setAttribute(Qt::WA_TranslucentBackground, false);
    buildUi();

    m_options = new OptionsStore(m_services.programDir, m_services.prompts, this);
    // The store's views before anything else listens to it (see OptionsStore).
    m_optionsPresenter = new OptionsPresenter(m_options, m_panel, m_bar0, m_bar1, this);
    m_optionsForm = new OptionsFormState(m_options, this);
    m_recorderSettings = std::make_unique<OptionsRecorderSettings>(m_options);
    m_recorder = new Recorder(m_services.device, m_panel, m_recorderSettings.get(), m_services.prompts,
                              m_services.clock, this, this);
    m_automation = new Automation(m_recorder, m_options, m_services.prompts, m_services.desktop, this, this);
    m_optionsPresenter->setReadoutSource([this] { return m_recorder->elapsedText(); },
                                         [this] { return m_recorder->sizeText(); });
    connect(m_options, &OptionsStore::showOptionsRequested, this, &MainWindow::showOptionsWindow);

    m_meter = new LevelMeter(std::make_unique<PulsePeakStream>(), *m_services.prompts, this);
    m_encoder = new EncoderRunner(m_options, &m_recorder->paths(), m_services.desktop, m_panel, this);
    connect(m_encoder, &EncoderRunner::conversionWindowRequested, this, &Form1::showModal);
    m_convert = new ConvertCommands(m_encoder, m_options, m_services.prompts, m_services.desktop, this);
    connect(button(QStringLiteral("command10")), &QPushButton::clicked, m_convert,
            &ConvertCommands::command10);
    connect(button(QStringLiteral("command12")), &QPushButton::clicked, m_convert,
            &ConvertCommands::command12);

    m_timer2000 = new QTimer(this);
    m_timer2000->setObjectName(QStringLiteral("Timer2000"));
    m_timer2000->setInterval(2000);
    m_timer2000->setSingleShot(true);
    connect(m_timer2000, &QTimer::timeout, this, [this] {
        m_timer2000->stop();
        hide();
    });

    // Timers that run from the window's creation.
    m_recorder->startLengthPoll();
    m_recorder->startIntroLater();
    m_automation->armAutostop();
    // The timed-recording clock ticks from the window's creation to exit, shown or not.
    TimedRecording *timed = m_options->timedRecording();
    timed->setClock(m_services.clock);
    connect(timed, &TimedRecording::dorecordRequested, m_recorder, &Recorder::dorecordAutomatic);
    connect(timed, &TimedRecording::dostopRequested, m_recorder, &Recorder::dostop);
    timed->startClock();
    m_meter->attachBars(m_bar0, m_bar1, [this] { return m_options->intOption(Opt::ShowMeterPercent) == 1; });
}

MainWindow::~MainWindow() = default;

QPushButton *MainWindow::makeButton(const char *objectName, const QString &caption, const QString &toolTip)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setToolTip(toolTip);
    b->setAccessibleName(toolTip);
    b->setFocusPolicy(Qt::TabFocus);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QPushButton *MainWindow::button(const QString &objectName) const
{
    return findChild<QPushButton *>(objectName);
}

void MainWindow::buildUi()
{
    setStyleSheet(QString::fromLatin1(kStyle));

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(12, 8, 12, 12);
    root->setSpacing(8);

    // Title strip: the name (a drag handle) and the two window buttons.
    auto *title = new QHBoxLayout;
    auto *name = new QLabel(QStringLiteral("VORLIN"), this);
    name->setObjectName(QStringLiteral("Image2"));
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    title->addWidget(name);
    title->addStretch();
    QPushButton *minimize =
        makeButton("chameleonButton1", QStringLiteral("\u2013"), QStringLiteral("Minimize"));
    QPushButton *exitButton =
        makeButton("command6", QStringLiteral("\u2715"), QStringLiteral("Exit The Program"));
    title->addWidget(minimize);
    title->addWidget(exitButton);
    root->addLayout(title);

    m_panel = new StatusPanel(this);
    m_panel->setMinimumHeight(170);
    root->addWidget(m_panel, 1);

    // The meter: bar 1 is the left channel's, bar 0 the right's.
    auto *meter = new QGridLayout;
    meter->setHorizontalSpacing(6);
    meter->setVerticalSpacing(3);
    auto *left = new QLabel(QStringLiteral("L"), this);
    left->setObjectName(QStringLiteral("Picture1"));
    left->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *right = new QLabel(QStringLiteral("R"), this);
    right->setObjectName(QStringLiteral("Picture6"));
    right->setAttribute(Qt::WA_TransparentForMouseEvents);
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
    QPushButton *record =
        makeButton("Command2", QStringLiteral("\u25CF Record"), QStringLiteral("Enable recording"));
    QPushButton *stop =
        makeButton("Command3", QStringLiteral("\u25A0 Stop"), QStringLiteral("Stop the recording"));
    QPushButton *play =
        makeButton("Command4", QStringLiteral("\u25B6 Play"), QStringLiteral("Playback the recording"));
    QPushButton *save =
        makeButton("command5", QStringLiteral("Save"), QStringLiteral("Save a recording to disk"));
    QPushButton *reset = makeButton("Command1", QStringLiteral("Reset"),
                                    QStringLiteral("Reset the recorder ready for new recording"));
    for (QPushButton *b : {record, stop, play, save, reset}) {
        b->setMinimumHeight(30);
        transport->addWidget(b);
    }
    root->addLayout(transport);

    auto *tools = new QHBoxLayout;
    tools->setSpacing(4);
    QPushButton *mixer = makeButton("command7", QStringLiteral("Mixer"),
                                    QStringLiteral("Select and adjust recording source/level"));
    QPushButton *wizard =
        makeButton("command9", QStringLiteral("Wizard"), QStringLiteral("Open the recording wizard"));
    QPushButton *profile = makeButton("chameleonbutton4", QStringLiteral("Profiles"),
                                      QStringLiteral("Select a recording profile"));
    QPushButton *optionsButton =
        makeButton("command11", QStringLiteral("Options"), QStringLiteral("Program and recording options"));
    QPushButton *folder = makeButton("chameleonbutton2", QStringLiteral("Autosaves"),
                                     QStringLiteral("Open the autosave directory"));
    QPushButton *toMp3 = makeButton("command10", QStringLiteral("WAV\u2192MP3"),
                                    QStringLiteral("Convert a Wav file to an Mp3"));
    QPushButton *toWav = makeButton("command12", QStringLiteral("MP3\u2192WAV"),
                                    QStringLiteral("Convert an Mp3 to a Wav file"));
    QPushButton *help = makeButton("XpBs1", QStringLiteral("?"), QStringLiteral("Open The Helpfile"));
    for (QPushButton *b : {mixer, wizard, profile, optionsButton, folder, toMp3, toWav, help})
        tools->addWidget(b);
    root->addLayout(tools);

    connect(record, &QPushButton::clicked, this, [this] {
        if (m_recorder->doreset())
            m_recorder->dorecord();
    });
    connect(stop, &QPushButton::clicked, this, [this] {
        m_automation->setTakeNumber(1);
        m_recorder->dostop();
    });
    connect(play, &QPushButton::clicked, this, [this] { m_recorder->doplayback(); });
    connect(save, &QPushButton::clicked, this, [this] { m_recorder->dosave(); });
    connect(reset, &QPushButton::clicked, this, [this] {
        if (m_recorder->doreset())
            m_automation->setTakeNumber(1);
    });
    connect(mixer, &QPushButton::clicked, this, &MainWindow::startMixer);
    connect(optionsButton, &QPushButton::clicked, this, [this] { showOptionsWindow(-1); });
    connect(folder, &QPushButton::clicked, this,
            [this] { m_services.desktop->openFolder(m_options->textOption(Opt::AutosaveDir)); });
    connect(help, &QPushButton::clicked, this, &MainWindow::openHelp);
    connect(minimize, &QPushButton::clicked, this, [this] {
        // Until the tray icon can bring a hidden window back, minimizing keeps it reachable.
        showMinimized();
    });
    connect(exitButton, &QPushButton::clicked, this, &MainWindow::command6);

    resize(twipsToPixels(8160), twipsToPixels(5835));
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
    path.addRoundedRect(r, 10, 10);
    p.fillPath(path, g);
    p.setPen(QPen(QColor(0x0e, 0x11, 0x16), 1));
    p.drawPath(path);
    p.setPen(QPen(QColor(255, 255, 255, 28), 1));
    p.drawLine(QPointF(12, 1.5), QPointF(width() - 12, 1.5));
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    // The background moves the window; other buttons do nothing.
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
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
    // The window manager's close (Alt+F4) is an exit like the exit button.
    if (!m_shutDown)
        shutdown(true);
    event->accept();
}

void MainWindow::load()
{
    m_automation->setTakeNumber(1);

    if (m_services.startMeter) {
        m_meter->setBufferSize(800);
        m_meter->openmeter();
    }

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
        hide();

    if (const std::optional<QSize> twips = MainWindowSettings::windowSizeForMode(m_sizeMode))
        resize(twipsToPixels(twips->width()), twipsToPixels(twips->height()));
}

void MainWindow::ensureFirstRunMarker()
{
    if (MainWindowSettings::firstRunMarkerExists(m_services.programDir))
        return;
    MainWindowSettings::createFirstRunMarker(m_services.programDir);
    // The Recording Source Selection Wizard is shown here once it exists.
}

void MainWindow::writeSettingsFiles()
{
    MainWindowSettings s;
    s.OptAutostopBySize = m_options->intOption(Opt::AutostopBySize);
    s.OptAutostopByLength = m_options->intOption(Opt::AutostopByLength);
    s.OptAutostopSizeMB = m_options->intOption(Opt::AutostopSizeMB);
    s.OptAutostopLengthMin = m_options->intOption(Opt::AutostopLengthMin);
    s.setWindowHeight(float(height() * kTwipsPerPixel));
    s.windowLeft = float(x() * kTwipsPerPixel);
    s.windowTop = float(y() * kTwipsPerPixel);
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
    m_recorder->closeDevice();
    writeSettingsFiles();
    shutdown(true);
}

bool MainWindow::autosaveFolderHasVisibleFile() const
{
    QDirIterator it(m_options->textOption(Opt::AutosaveDir), QDir::Files | QDir::NoDotAndDotDot);
    return it.hasNext();
}

void MainWindow::shutdown(bool askQuestions)
{
    if (m_shutDown)
        return;
    m_shutDown = true;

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

    m_recorder->closeDevice();
    writeSettingsFiles();

    m_options->timedRecording()->stopClock();
    m_encoder->Timer7()->stop();
    m_meter->Timer6()->stop();
    m_recorder->Timer5()->stop();
    m_automation->Timer4()->stop();
    m_recorder->Timer3()->stop();
    m_recorder->Timer2()->stop();

    m_options->save();
    if (m_wavPostSave)
        m_wavPostSave->close();

    hide();
    emit shutDownFinished();
}

void MainWindow::AlwaysOnTop(bool on)
{
    m_pinned = on;
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible)
        show();
}

void MainWindow::startMixer()
{
    if (!m_services.desktop->startProgram(QStringLiteral("pavucontrol"), {QStringLiteral("--tab=4")})) {
        m_services.prompts->message(QStringLiteral(
            "Could not open the Mixer. If your Soundcard uses it's own mixing panel, you will need to "
            "set your desired recording source from there."));
    }
}

void MainWindow::openHelp()
{
    // The help page is compiled in; the browser gets a copy in the program's folder.
    const QString dir = m_services.programDir + QStringLiteral("/help");
    QDir().mkpath(dir);
    const QString target = dir + QStringLiteral("/index.html");
    QFile::remove(target);
    QFile::copy(QStringLiteral(":/help/index.html"), target);
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                      QFileDevice::ReadOther);
    m_services.desktop->openFile(target);
}

void MainWindow::restoreNormalWindow()
{
    if (isMinimized() || isMaximized())
        showNormal();
}

void MainWindow::showLargeFileWarning()
{
    LargeFileWarning warning(m_services.userSettings, this);
    raise();
    warning.exec();
}

void MainWindow::showWavPostSaveWindow()
{
    if (!m_wavPostSave)
        m_wavPostSave =
            new WavPostSaveWindow(&m_recorder->paths(), m_services.desktop, m_panel->LCD1(), this);
    m_wavPostSave->present();
}

void MainWindow::showConversionWindow()
{
    m_encoder->showConversionWindow(this);
}

bool MainWindow::runencoder(const QString &switches, const QString &input, const QString &output)
{
    return m_encoder->runencoder(switches, input, output);
}

void MainWindow::watchencoder(const QString &input)
{
    m_encoder->watchencoder(input);
}

void MainWindow::showOptionsWindow(int tab)
{
    emit optionsWindowRequested(tab);
}

void MainWindow::processPendingEvents()
{
    QCoreApplication::processEvents();
}
