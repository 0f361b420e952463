#include "app/mainwindow.h"

#include "app/mainwindowsettings.h"
#include "automation/automation.h"
#include "controls/lcddisplay.h"
#include "controls/meterbar.h"
#include "controls/systemcolors.h"
#include "controls/xpbs.h"
#include "convert/conversionstatus.h"
#include "convert/convertcommands.h"
#include "convert/encoderrunner.h"
#include "core/recorder.h"
#include "core/statuspanel.h"
#include "meter/levelmeter.h"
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
#include <QTimer>
#include <QVBoxLayout>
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

} // namespace

MainWindow::MainWindow(const MainWindowServices &services, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_services(services)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Vorlin"));
    setAttribute(Qt::WA_TranslucentBackground, false);
    buildUi();

    m_options = new OptionsStore(m_services.programDir, m_panel, m_bar0, m_bar1, m_services.prompts, this);
    m_recorderSettings = std::make_unique<OptionsRecorderSettings>(m_options);
    m_recorder = new Recorder(m_services.device, m_panel, m_recorderSettings.get(), m_services.prompts,
                              m_services.clock, this, this);
    m_automation = new Automation(m_recorder, m_options, m_services.prompts, m_services.desktop, this, this);
    m_options->setReadoutSource([this] { return m_recorder->elapsedText(); },
                                [this] { return m_recorder->sizeText(); });
    connect(m_options, &OptionsStore::showOptionsRequested, this, &MainWindow::showOptionsWindow);

    m_meter = new LevelMeter(std::make_unique<PulsePeakStream>(), *m_services.prompts, this);
    m_encoder = new EncoderRunner(m_options, &m_recorder->paths(), m_services.desktop, m_panel, this);
    connect(m_encoder, &EncoderRunner::conversionWindowRequested, this, &Form1::showModal);
    m_convert = new ConvertCommands(m_encoder, m_options, m_services.prompts, m_services.desktop, this);
    connect(button(QStringLiteral("command10")), &XpBs::clicked, m_convert, &ConvertCommands::command10);
    connect(button(QStringLiteral("command12")), &XpBs::clicked, m_convert, &ConvertCommands::command12);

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
    connect(timed, &TimedRecording::dorecordRequested, m_recorder, &Recorder::dorecord);
    connect(timed, &TimedRecording::dostopRequested, m_recorder, &Recorder::dostop);
    timed->startClock();
    m_meter->attachBars(m_bar0, m_bar1,
                        [this] { return m_options->intOption(QStringLiteral("OptShowMeterPercent")) == 1; });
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
    b->setCursor(Qt::PointingHandCursor);
    return b;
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
        m_recorder->doreset();
        m_recorder->dorecord();
    });
    connect(stop, &XpBs::clicked, this, [this] {
        m_automation->setTakeNumber(1);
        m_recorder->dostop();
    });
    connect(play, &XpBs::clicked, this, [this] { m_recorder->doplayback(); });
    connect(save, &XpBs::clicked, this, [this] { m_recorder->dosave(); });
    connect(reset, &XpBs::clicked, this, [this] {
        m_recorder->doreset();
        m_automation->setTakeNumber(1);
    });
    connect(mixer, &XpBs::clicked, this, &MainWindow::startMixer);
    connect(optionsButton, &XpBs::clicked, this, [this] { showOptionsWindow(-1); });
    connect(folder, &XpBs::clicked, this, [this] {
        m_services.desktop->openFolder(m_options->textOption(QStringLiteral("OptAutosaveDir")));
    });
    connect(help, &XpBs::clicked, this, &MainWindow::openHelp);
    connect(minimize, &XpBs::clicked, this, [this] {
        // Until the tray icon can bring a hidden window back, minimizing keeps it reachable.
        showMinimized();
    });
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
    fitLayoutToSize();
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

    if (m_options->intOption(QStringLiteral("OptTrayOnStart")) == 1)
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

    m_options->setOption(QStringLiteral("OptAutorun"), s.OptAutorun);
    m_options->setOption(QStringLiteral("OptTrayOnStart"), s.OptTrayOnStart);
    m_sizeMode = s.windowSizeMode;
    m_options->setOption(QStringLiteral("OptAutostopBySize"), s.OptAutostopBySize);
    m_options->setOption(QStringLiteral("OptAutostopByLength"), s.OptAutostopByLength);
    m_options->setOption(QStringLiteral("OptAutostopSizeMB"), s.OptAutostopSizeMB);
    m_options->setOption(QStringLiteral("OptAutostopLengthMin"), s.OptAutostopLengthMin);

    if (m_options->intOption(QStringLiteral("OptTrayOnStart")) == 1)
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
    s.OptAutostopBySize = m_options->intOption(QStringLiteral("OptAutostopBySize"));
    s.OptAutostopByLength = m_options->intOption(QStringLiteral("OptAutostopByLength"));
    s.OptAutostopSizeMB = m_options->intOption(QStringLiteral("OptAutostopSizeMB"));
    s.OptAutostopLengthMin = m_options->intOption(QStringLiteral("OptAutostopLengthMin"));
    s.setWindowHeight(float(height() * kTwipsPerPixel));
    s.windowLeft = float(x() * kTwipsPerPixel);
    s.windowTop = float(y() * kTwipsPerPixel);
    s.OptOutputWav = m_options->boolOption(QStringLiteral("OptOutputWav"));
    s.OptOutputMp3 = m_options->boolOption(QStringLiteral("OptOutputMp3"));
    s.carriedText = m_carriedText;
    s.windowSizeMode = m_sizeMode;
    s.lcd1BacklightColor = m_panel->LCD1()->BacklightColor();
    s.lcd1UnlitColor = m_panel->LCD1()->UnlitColor();
    s.lcd1LitColor = m_panel->LCD1()->LitColor();
    s.lcd2BacklightColor = m_panel->LCD2()->BacklightColor();
    s.lcd2UnlitColor = m_panel->LCD2()->UnlitColor();
    s.lcd2LitColor = m_panel->LCD2()->LitColor();
    s.OptAutorun = m_options->intOption(QStringLiteral("OptAutorun"));
    s.OptTrayOnStart = m_options->intOption(QStringLiteral("OptTrayOnStart"));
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
    QDirIterator it(m_options->textOption(QStringLiteral("OptAutosaveDir")),
                    QDir::Files | QDir::NoDotAndDotDot);
    return it.hasNext();
}

void MainWindow::shutdown(bool askQuestions)
{
    if (m_shutDown)
        return;
    m_shutDown = true;

    if (askQuestions && m_options->intOption(QStringLiteral("OptWarnAutosavedOnExit")) == 1 &&
        autosaveFolderHasVisibleFile()) {
        if (m_services.prompts->question(QStringLiteral(
                "You have saved files in the autosave directory. If you wish to keep these files, please "
                "copy them "
                "to another location to avoid them being overwritten next time the autosave feature is used. "
                "Would you like to open the autosave directory now? ( You can prevent this dialog from being "
                "shown in the future by clicking Options>Autosave and deselecting it.")))
            m_services.desktop->openFolder(m_options->textOption(QStringLiteral("OptAutosaveDir")));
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
