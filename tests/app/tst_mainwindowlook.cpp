// The main window as a display server shows it: under X11 on the private Xvfb display over a
// backdrop window, in the Wayland pass on the private headless weston, whose desktop is plain
// magenta. The picture comes from the display server itself (the X server's screen, weston's
// screenshooter), not from the window's own drawing, so it shows whether the outside of the
// rounded outline really lets the desktop through.
//
// On Wayland the program itself starts too, without any X display, to show that it runs natively.
//
// VORLIN_TEST_SCREENSHOT_DIR, when set, keeps each picture there for a person to look at.
#include "app/mainwindow.h"
#include "core/recorder.h"
#include "fakes/mainwindowrig.h"
#include "fakes/screenshot.h"
#include "testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <csignal>

namespace {

using Screenshot::kDesktop;
using Screenshot::screenshot;
using Screenshot::shownArea;

void keepForViewing(const QImage &screen, const QString &name)
{
    const QString folder = qEnvironmentVariable("VORLIN_TEST_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    screen.save(
        QDir(folder).filePath((TestEnv::onWayland() ? QStringLiteral("wayland-") : QStringLiteral("x11-")) +
                              name + QStringLiteral(".png")));
}

} // namespace

class TestMainWindowLook : public QObject
{
    Q_OBJECT
private slots:
    void cornersShowTheDesktop_data();
    void cornersShowTheDesktop();
    void programShowsNativelyOnWayland();
};

void TestMainWindowLook::cornersShowTheDesktop_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QSize>("size");
    QTest::newRow("large") << QByteArray("large") << QSize(544, 389);
    QTest::newRow("small") << QByteArray("small") << QSize(326, 197);
}

void TestMainWindowLook::cornersShowTheDesktop()
{
    QFETCH(QByteArray, mode);
    QFETCH(QSize, size);
    if (!TestEnv::onWayland())
        REQUIRE_DISPLAY();

    // On X11 a magenta window stands for the desktop behind; it is mapped first, so it lies below.
    QWidget backdrop(nullptr, Qt::Window | Qt::FramelessWindowHint);
    if (!TestEnv::onWayland()) {
        QPalette pal = backdrop.palette();
        pal.setColor(QPalette::Window, QColor(kDesktop));
        backdrop.setPalette(pal);
        backdrop.setAutoFillBackground(true);
        backdrop.setGeometry(QGuiApplication::primaryScreen()->geometry());
        backdrop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
    }

    MainWindowRig rig;
    // Not a first start: the source wizard would show too.
    QVERIFY(rig.writeFile(QStringLiteral("first.INI"), "\"true\"\r\n"));
    QVERIFY(rig.writeFile(QStringLiteral("settings9.INI"),
                          "0,0,0,0,5850,5850,0,0,#TRUE#,#FALSE#,5850,\"\",\"" + mode +
                              "\",14876158,12632256,986895,14876158,12632256,986895,0,0,0\r\n"));
    auto w = rig.make();
    // The intro would write on the display between the two pictures compared below.
    w->recorder()->Timer5()->stop();
    w->window()->move(200, 150);
    w->window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(w->window()));
    QCOMPARE(w->window()->size(), size);

    // The compositor shows the window's first frame in its own time.
    QImage screen;
    QRect area;
    QString error;
    QElapsedTimer waited;
    waited.start();
    do {
        QTest::qWait(50);
        screen = screenshot(&error);
        area = shownArea(screen);
    } while (area.size() != size && waited.elapsed() < 10000);
    keepForViewing(screen, QString::fromLatin1(mode));
    QVERIFY2(area.size() == size,
             qPrintable(error.isEmpty()
                            ? QStringLiteral("the window shows as %1x%2").arg(area.width()).arg(area.height())
                            : error));
    const QImage shown = screen.copy(area);

    // Outside the rounded outline the desktop shows, never a light square.
    const int r = 10;
    const QList<QPoint> corners{
        {0, 0}, {size.width() - r, 0}, {0, size.height() - r}, {size.width() - r, size.height() - r}};
    for (const QPoint &corner : corners) {
        const QPoint outermost(corner.x() == 0 ? 0 : r - 1, corner.y() == 0 ? 0 : r - 1);
        QCOMPARE(shown.pixel(corner + outermost), kDesktop);
        for (int y = 0; y < r; ++y) {
            for (int x = 0; x < r; ++x) {
                const QColor c(shown.pixel(corner + QPoint(x, y)));
                QVERIFY2(c.green() < 0x80,
                         qPrintable(QStringLiteral("light pixel %1 at %2,%3 of the corner at %4,%5")
                                        .arg(c.name())
                                        .arg(x)
                                        .arg(y)
                                        .arg(corner.x())
                                        .arg(corner.y())));
            }
        }
    }

    // Inside the outline the screen shows exactly what the window draws.
    const QImage drawn = w->window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(drawn.size(), size);
    const QRect inside = QRect(QPoint(0, 0), size).adjusted(r, r, -r, -r);
    QCOMPARE(shown.copy(inside), drawn.copy(inside));
}

void TestMainWindowLook::programShowsNativelyOnWayland()
{
    if (!TestEnv::onWayland())
        QSKIP(
            "The program's own start under X11 is checked with the rest of its process (tst_vorlinprocess).");

    // A user's home of its own, not the first start; no X display at all, and Qt left to choose.
    QTemporaryDir home;
    const QString programDir = home.filePath(QStringLiteral("data/vorlin"));
    QVERIFY(QDir().mkpath(programDir));
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("config/vorlin"))));
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("runtime"))));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile marker(programDir + QStringLiteral("/first.INI"));
    QVERIFY(marker.open(QIODevice::WriteOnly) && marker.write("\"true\"\r\n") > 0);
    marker.close();
    QFile tips(home.filePath(QStringLiteral("config/vorlin/vorlin.ini")));
    QVERIFY(tips.open(QIODevice::WriteOnly) && tips.write("[Options]\nShow%20Tips%20at%20Startup=0\n") > 0);
    tips.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), TestEnv::waylandDisplay());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));

    QProcess vorlin;
    vorlin.setProcessEnvironment(env);
    vorlin.setProcessChannelMode(QProcess::ForwardedChannels);
    vorlin.start(QStringLiteral(VORLIN_BINARY), {});
    QVERIFY(vorlin.waitForStarted(10000));
    auto cleanup = qScopeGuard([&vorlin] {
        if (vorlin.state() != QProcess::NotRunning) {
            vorlin.kill();
            vorlin.waitForFinished(10000);
        }
    });

    // Its windows show on the compositor's output (the main window, or first a message about the
    // hotkeys where no desktop portal answers).
    QImage screen;
    QString error;
    QElapsedTimer waited;
    waited.start();
    do {
        QTest::qWait(200);
        screen = screenshot(&error);
    } while (shownArea(screen).isEmpty() && vorlin.state() == QProcess::Running && waited.elapsed() < 30000);
    keepForViewing(screen, QStringLiteral("program"));
    QVERIFY2(vorlin.state() == QProcess::Running, "Vorlin ended without an X display");
    QVERIFY2(!shownArea(screen).isEmpty(),
             qPrintable(error.isEmpty() ? QStringLiteral("no window shows") : error));

    QVERIFY(TestEnv::signalProcess(vorlin.processId(), SIGTERM));
    QVERIFY2(vorlin.waitForFinished(10000), "Vorlin did not end within 10 s of the signal");
    QCOMPARE(vorlin.exitStatus(), QProcess::NormalExit);
    QCOMPARE(vorlin.exitCode(), 0);
    QVERIFY(QFile::exists(programDir + QStringLiteral("/settings9.INI")));
}

VORLIN_WINDOW_TEST_MAIN(TestMainWindowLook, true)

#include "tst_mainwindowlook.moc"
