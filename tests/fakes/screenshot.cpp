/*
 * Captures the screen as RGB32 and measures what is drawn on it. On X it uses Qt's grab of the
 * primary screen; on Wayland it runs weston-screenshooter in a temporary folder against the test
 * compositor. shownArea() then gives the bounding box of every pixel that differs from kDesktop.
 */
#include "fakes/screenshot.h"

#include "testenv.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTemporaryDir>

#include <algorithm>

namespace Screenshot {

QImage screenshot(QString *error)
{
    // Window id 0 grabs the whole screen.
    if (!TestEnv::onWayland())
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
            QImage::Format_RGB32);

    // weston-screenshooter writes the output into its working folder as a PNG.
    QTemporaryDir folder;
    QProcess shooter;
    shooter.setWorkingDirectory(folder.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The shooter is pointed at the test compositor's socket and runtime folder rather than the
    // caller's session.
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), TestEnv::waylandDisplay());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), qEnvironmentVariable("VORLIN_TEST_WAYLAND_RUNTIME_DIR"));
    shooter.setProcessEnvironment(env);
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    // A run longer than 10 s, a crash or a non-zero exit all fail, and whatever the shooter
    // printed on standard output goes into the error.
    if (!shooter.waitForFinished(10000) || shooter.exitStatus() != QProcess::NormalExit ||
        shooter.exitCode() != 0) {
        *error = QStringLiteral("weston-screenshooter failed: ") + QString::fromLocal8Bit(shooter.readAll());
        return {};
    }
    // The folder is fresh, so exactly one PNG is expected; none or several leave no single capture
    // to return.
    const QStringList pictures = QDir(folder.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
    if (pictures.size() != 1) {
        *error = QStringLiteral("weston-screenshooter left no picture");
        return {};
    }
    // The image is converted to RGB32 so that shownArea() can read each scanline as QRgb values.
    return QImage(QDir(folder.path()).filePath(pictures.first())).convertToFormat(QImage::Format_RGB32);
}

QRect shownArea(const QImage &screen)
{
    // The bounds start inverted (left at the width, right at -1), so the first differing pixel
    // sets all four.
    int left = screen.width(), top = screen.height(), right = -1, bottom = -1;
    for (int y = 0; y < screen.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); ++x) {
            if (line[x] != kDesktop) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // With no differing pixel, right stays -1 and the result is a null QRect. The two-point QRect
    // is inclusive, so a single pixel at (3,5) gives a 1x1 rectangle.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace Screenshot
