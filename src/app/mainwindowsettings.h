#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

class RecordFile;

// The main window's settings file "settings9.INI" in the program's folder: one record of 22
// fields, in file order. Besides it the window-position file "settingsxy.INI" (top, left; written,
// never read) and the first-run marker "first.INI" (only its existence matters).
//
// Sizes and positions are in twips (15 per pixel), kept as single-precision numbers.
struct MainWindowSettings {
    int OptAutostopBySize = 0;      // 1
    int OptAutostopByLength = 0;    // 2
    int OptAutostopSizeMB = 0;      // 3
    int OptAutostopLengthMin = 0;   // 4
    float windowHeight = 0;         // 5
    float windowHeight2 = 0;        // 6: the height once more
    float windowLeft = 0;           // 7
    float windowTop = 0;            // 8
    bool OptOutputWav = false;      // 9
    bool OptOutputMp3 = false;      // 10
    float windowHeight3 = 0;        // 11: the height a third time
    QString carriedText;            // 12: only ever produced by the file itself, written back unchanged
    QString windowSizeMode;         // 13: "small" or "large" sizes the window; written back unchanged
    quint32 lcd1BacklightColor = 0; // 14
    quint32 lcd1UnlitColor = 0;     // 15
    quint32 lcd1LitColor = 0;       // 16
    quint32 lcd2BacklightColor = 0; // 17
    quint32 lcd2UnlitColor = 0;     // 18
    quint32 lcd2LitColor = 0;       // 19
    int OptAutorun = 0;             // 20
    int OptTrayOnStart = 0;         // 21
    int pinOnTop = 0;               // 22

    // Fields 5, 6 and 11 all carry the window's height.
    void setWindowHeight(float twips);

    static QString fileName();           // "settings9.INI"
    static QString positionFileName();   // "settingsxy.INI"
    static QString firstRunMarkerName(); // "first.INI"
    static QString filePath(const QString &programDir);
    static QString positionFilePath(const QString &programDir);
    static QString firstRunMarkerPath(const QString &programDir);

    // nullopt when the program's folder holds no settings file (a first start). A file that is
    // there but cannot be read, or fields that cannot be read, give 0 and empty texts.
    static std::optional<MainWindowSettings> read(const QString &programDir);
    static MainWindowSettings fromRecord(const RecordFile &record);
    RecordFile toRecord() const;
    // Creates or replaces "settings9.INI"; false when it could not be written.
    [[nodiscard]] bool write(const QString &programDir) const;

    // Where a window of size whose top left corner was stored at `stored` (in pixels) goes on the
    // screens there are now (their available areas): where it was while a grip of its top strip,
    // by which it is dragged, shows on one of them; otherwise onto the screen nearest to where it
    // was, whole where it fits, so that a window last seen on a monitor since unplugged comes back.
    static QPoint placeOnScreens(QPoint stored, QSize size, const QList<QRect> &screens);

    // Creates or replaces "settingsxy.INI" with the window's top and left.
    [[nodiscard]] static bool writeWindowPosition(const QString &programDir, float top, float left);

    static bool firstRunMarkerExists(const QString &programDir);
    // Writes the marker's one record, the text "true".
    [[nodiscard]] static bool createFirstRunMarker(const QString &programDir);

    // The window size (width, height in twips) of a window-size mode; nullopt for any other text,
    // which leaves the size alone.
    static std::optional<QSize> windowSizeForMode(const QString &mode);

    friend bool operator==(const MainWindowSettings &, const MainWindowSettings &) = default;
};
