/*
 * Reads and writes the window's settings record. fromRecord maps numbered fields 1 to 22 of a
 * RecordFile onto the struct, and toRecord writes them back in the same order, so the two must
 * change together. read gives nothing when the settings file is absent; a file that fails to read
 * yields an empty record, whose fields fall back to zero, false or empty text. The program
 * directory also holds a two-field position file and a first-run marker. placeOnScreens decides
 * where a stored position lands on the screens present now.
 */
#include "app/mainwindowsettings.h"

#include "core/recordfile.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 Int16Min = -32768;
constexpr qint64 Int16Max = 32767;

// A missing field, or one RecordFile::integer cannot give within the signed 16-bit bounds, reads
// as 0.
int int16Field(const RecordFile &r, int n)
{
    return int(r.integer(n, Int16Min, Int16Max).value_or(0));
}

float singleField(const RecordFile &r, int n)
{
    const double v = r.number(n).value_or(0.0);
    // A value beyond the range of a single cannot be read into one.
    if (v > 3.4e38 || v < -3.4e38)
        return 0;
    return float(v);
}

// The signed value keeps its bits, so -1 reads as 0xFFFFFFFF; toRecord casts back through qint32,
// so a colour survives the round trip.
quint32 colorField(const RecordFile &r, int n)
{
    // Colours are written as signed 32-bit integers.
    return quint32(qint32(r.integer(n).value_or(0)));
}

} // namespace

// The record keeps three height fields; writing them all from one value keeps them in agreement.
void MainWindowSettings::setWindowHeight(float twips)
{
    windowHeight = twips;
    windowHeight2 = twips;
    windowHeight3 = twips;
}

QString MainWindowSettings::fileName()
{
    return QStringLiteral("settings9.INI");
}

QString MainWindowSettings::positionFileName()
{
    return QStringLiteral("settingsxy.INI");
}

QString MainWindowSettings::firstRunMarkerName()
{
    return QStringLiteral("first.INI");
}

QString MainWindowSettings::filePath(const QString &programDir)
{
    return programDir + u'/' + fileName();
}

QString MainWindowSettings::positionFilePath(const QString &programDir)
{
    return programDir + u'/' + positionFileName();
}

QString MainWindowSettings::firstRunMarkerPath(const QString &programDir)
{
    return programDir + u'/' + firstRunMarkerName();
}

std::optional<MainWindowSettings> MainWindowSettings::read(const QString &programDir)
{
    const QString path = filePath(programDir);
    // An absent file is told apart from an unreadable one: only the first gives nullopt.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return fromRecord(RecordFile::read(path).value_or(RecordFile()));
}

MainWindowSettings MainWindowSettings::fromRecord(const RecordFile &r)
{
    MainWindowSettings s;
    s.OptAutostopBySize = int16Field(r, 1);
    s.OptAutostopByLength = int16Field(r, 2);
    s.OptAutostopSizeMB = int16Field(r, 3);
    s.OptAutostopLengthMin = int16Field(r, 4);
    s.windowHeight = singleField(r, 5);
    s.windowHeight2 = singleField(r, 6);
    s.windowLeft = singleField(r, 7);
    s.windowTop = singleField(r, 8);
    s.OptOutputWav = r.boolean(9).value_or(false);
    s.OptOutputMp3 = r.boolean(10).value_or(false);
    s.windowHeight3 = singleField(r, 11);
    s.carriedText = r.text(12).value_or(QString());
    s.windowSizeMode = r.text(13).value_or(QString());
    s.lcd1BacklightColor = colorField(r, 14);
    s.lcd1UnlitColor = colorField(r, 15);
    s.lcd1LitColor = colorField(r, 16);
    s.lcd2BacklightColor = colorField(r, 17);
    s.lcd2UnlitColor = colorField(r, 18);
    s.lcd2LitColor = colorField(r, 19);
    s.OptAutorun = int16Field(r, 20);
    s.OptTrayOnStart = int16Field(r, 21);
    s.pinOnTop = int16Field(r, 22);
    return s;
}

RecordFile MainWindowSettings::toRecord() const
{
    using F = RecordFile::Field;
    RecordFile r;
    r << F::fromInt(OptAutostopBySize) << F::fromInt(OptAutostopByLength) << F::fromInt(OptAutostopSizeMB)
      << F::fromInt(OptAutostopLengthMin) << F::fromSingle(windowHeight) << F::fromSingle(windowHeight2)
      << F::fromSingle(windowLeft) << F::fromSingle(windowTop) << F::fromBool(OptOutputWav)
      << F::fromBool(OptOutputMp3) << F::fromSingle(windowHeight3) << F::fromText(carriedText)
      << F::fromText(windowSizeMode) << F::fromInt(qint32(lcd1BacklightColor))
      << F::fromInt(qint32(lcd1UnlitColor)) << F::fromInt(qint32(lcd1LitColor))
      << F::fromInt(qint32(lcd2BacklightColor)) << F::fromInt(qint32(lcd2UnlitColor))
      << F::fromInt(qint32(lcd2LitColor)) << F::fromInt(OptAutorun) << F::fromInt(OptTrayOnStart)
      << F::fromInt(pinOnTop);
    return r;
}

bool MainWindowSettings::write(const QString &programDir) const
{
    return toRecord().write(filePath(programDir));
}

QPoint MainWindowSettings::placeOnScreens(QPoint stored, QSize size, const QList<QRect> &screens)
{
    // With no screens or an empty size there is nothing to measure against, so the stored point
    // stands.
    if (screens.isEmpty() || size.isEmpty())
        return stored;
    // Enough of the top strip to take hold of.
    const QRect strip(stored, QSize(size.width(), std::min(size.height(), 24)));
    // The window stays put when any one screen shows at least 48 x 12 pixels of its top 24-pixel
    // strip, or all of the strip when the window is smaller.
    const QSize grip(std::min(size.width(), 48), std::min(strip.height(), 12));
    for (const QRect &screen : screens) {
        const QRect seen = screen & strip;
        if (seen.width() >= grip.width() && seen.height() >= grip.height())
            return stored;
    }
    const QRect window(stored, size);
    const auto distance = [&window](const QRect &screen) {
        // The gap along each axis, 0 where the ranges overlap, so a screen the window touches has
        // distance 0. QRect's right() and bottom() are the last pixel inside, hence the +1 in the
        // clamps below.
        const int dx = std::max({0, screen.left() - window.right(), window.left() - screen.right()});
        const int dy = std::max({0, screen.top() - window.bottom(), window.top() - screen.bottom()});
        return std::hypot(double(dx), double(dy));
    };
    const QRect nearest =
        *std::min_element(screens.begin(), screens.end(),
                          [&](const QRect &a, const QRect &b) { return distance(a) < distance(b); });
    // Whole where it fits; a window larger than the screen shows its top left corner.
    const int x = std::max(nearest.left(), std::min(stored.x(), nearest.right() + 1 - size.width()));
    // Example: a 400 x 300 window stored at (2500, 100) beside a single 1920 x 1080 screen at the
    // origin fails the grip test, so x = max(0, min(2500, 1520)) = 1520, and y stays 100.
    const int y = std::max(nearest.top(), std::min(stored.y(), nearest.bottom() + 1 - size.height()));
    return {x, y};
}

bool MainWindowSettings::writeWindowPosition(const QString &programDir, float top, float left)
{
    RecordFile r;
    // This file holds top before left, the reverse of the main record's left-then-top order.
    r << RecordFile::Field::fromSingle(top) << RecordFile::Field::fromSingle(left);
    return r.write(positionFilePath(programDir));
}

bool MainWindowSettings::firstRunMarkerExists(const QString &programDir)
{
    return QFileInfo(firstRunMarkerPath(programDir)).isFile();
}

bool MainWindowSettings::createFirstRunMarker(const QString &programDir)
{
    RecordFile r;
    // Only the marker's presence is checked; its one text field is not read here.
    r << RecordFile::Field::fromText(QStringLiteral("true"));
    return r.write(firstRunMarkerPath(programDir));
}

// Sizes are in twips; at 15 twips per pixel, "small" is 326 x 197 pixels. Any other mode gives
// nullopt and leaves the size unchanged.
std::optional<QSize> MainWindowSettings::windowSizeForMode(const QString &mode)
{
    if (mode == QLatin1String("small"))
        return QSize(4890, 2960);
    if (mode == QLatin1String("large"))
        return QSize(8160, 5835);
    return std::nullopt;
}
