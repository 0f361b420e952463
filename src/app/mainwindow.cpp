#include "app/mainwindow.h"

#include "app/mainwindowsettings.h"
#include "controls/lcddisplay.h"
#include "controls/meterbar.h"
#include "controls/meterscale.h"
#include "controls/systemcolors.h"
#include "controls/xpbs.h"
#include "core/statuspanel.h"
#include "platform/appinfo.h"
#include "platform/resources.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>
#include <iterator>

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

// The bars' colours (BGR numbers, as the settings file stores colours) before any settings file
// exists: white with black.
constexpr quint32 kDefaultBarBack = 0xFFFFFF;
constexpr quint32 kDefaultBarFore = 0x000000;

// The window's face: a dark slate gradient, darker towards the bottom, in a near-black outline with
// a faint light line along the top edge.
const QColor kFaceTop(0x3a, 0x44, 0x55);
const QColor kFaceUpper(0x2a, 0x31, 0x3d);
const QColor kFaceBottom(0x1b, 0x20, 0x29);
const QColor kFaceOutline(0x0e, 0x11, 0x16);
const QColor kFaceHighlight(255, 255, 255, 28);

// The rounded outline of the window's face.
constexpr qreal kCornerRadius = 10;

// A Wayland client cannot place its window nor learn where it is: the compositor does both.
bool compositorPlacesWindows()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

MainWindow::MainWindow(DesktopServices *desktop, SoundPlayer *buttonSounds, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_desktop(desktop), m_buttonSounds(buttonSounds)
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
    b->setDesktopServices(m_desktop);
    b->setSoundPlayer(m_buttonSounds);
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
    // Vorlin's own dBFS scale under the bars, shown when the settings ask for it.
    m_scale = new MeterScale(this);
    m_scale->setObjectName(QStringLiteral("MeterScale"));
    m_scale->setTextColor(kMeterLabelText);
    m_scale->hide();
    meter->addWidget(m_scale, 2, 1);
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

    // The keyboard starts on Record and goes through the transport, the tools and then the window's
    // own buttons, so that Space on a window just shown records rather than hides it.
    QWidget *const order[] = {record, stop,   play,  save,  reset, mixer,    wizard,    profile,
                              optionsButton, folder, toMp3, toWav, help,  minimize, exitButton};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    record->setFocus();

    // What the whole layout needs; below that the window leaves out the tools and three displays.
    m_fullLayoutMinimum = root->totalMinimumSize();
    resize(twipsToPixels(8160), twipsToPixels(5835));
}

void MainWindow::setMeterScaleShown(bool shown)
{
    m_scaleWanted = shown;
    fitLayoutToSize();
}

void MainWindow::fitLayoutToSize()
{
    const bool compact = width() < m_fullLayoutMinimum.width() || height() < m_fullLayoutMinimum.height();
    m_toolRow->setVisible(!compact);
    m_scale->setVisible(m_scaleWanted && !compact);
    for (int i = 1; i < 4; ++i)
        m_panel->display(i)->setVisible(!compact);
}

void MainWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, kFaceTop);
    g.setColorAt(0.08, kFaceUpper);
    g.setColorAt(1.0, kFaceBottom);
    QPainterPath path;
    path.addRoundedRect(r, kCornerRadius, kCornerRadius);
    p.fillPath(path, g);
    p.setPen(QPen(kFaceOutline, 1));
    p.drawPath(path);
    p.setPen(QPen(kFaceHighlight, 1));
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
    event->setAccepted(!m_closeHandler || m_closeHandler());
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    emit shown();
}

void MainWindow::applyDefaultLook()
{
    m_bar0->setBarBackColor(kDefaultBarBack);
    m_bar1->setBarBackColor(kDefaultBarBack);
    m_bar0->setBarForeColor(kDefaultBarFore);
    m_bar1->setBarForeColor(kDefaultBarFore);
}

void MainWindow::applySettings(const MainWindowSettings &s)
{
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
    m_sizeMode = s.windowSizeMode;
}

void MainWindow::applyStoredSize()
{
    if (const std::optional<QSize> twips = MainWindowSettings::windowSizeForMode(m_sizeMode))
        resize(twipsToPixels(twips->width()), twipsToPixels(twips->height()));
}

void MainWindow::applyStoredPosition()
{
    if (compositorPlacesWindows())
        return;
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    const QPoint stored(twipsToPixels(m_storedLeft), twipsToPixels(m_storedTop));
    move(MainWindowSettings::placeOnScreens(stored, size(), screens));
}

void MainWindow::fillSettings(MainWindowSettings &s) const
{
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
    s.carriedText = m_carriedText;
    s.windowSizeMode = m_sizeMode;
    s.lcd1BacklightColor = m_panel->LCD1()->BacklightColor();
    s.lcd1UnlitColor = m_panel->LCD1()->UnlitColor();
    s.lcd1LitColor = m_panel->LCD1()->LitColor();
    s.lcd2BacklightColor = m_panel->LCD2()->BacklightColor();
    s.lcd2UnlitColor = m_panel->LCD2()->UnlitColor();
    s.lcd2LitColor = m_panel->LCD2()->LitColor();
    // Written from whether the window is pinned now, so a pin read at startup lasts.
    s.pinOnTop = m_pinned ? 1 : 0;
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
