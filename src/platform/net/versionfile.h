#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The version file the update server publishes, next to the installers it offers.
//
// Format: plain text (ASCII or UTF-8), at most maxSize bytes, one "key=value" per line, LF or
// CRLF line ends. Blank lines and lines starting with '#' are ignored, as are keys this version
// does not know (later versions may add some). Blanks around keys and values are dropped. Each
// of the three keys below must appear exactly once:
//
//   # Vorlin version file
//   version=5.1.0
//   installer=vorlin_5.1.0_amd64.deb
//   sha256=3f0a...(64 hex digits, either case)
//
// version    1 to 4 numeric parts separated by '.', each of 1 to 9 digits ("5.1", "5.1.0").
// installer  the installer's file name. It is fetched from the download address plus this name
//            and saved under this name in the download folder, so it must be a plain file name:
//            1 to 128 characters from A-Z a-z 0-9 . _ - + ~, not starting with '.', without "..",
//            ending in one of the installer extensions (.deb .rpm .AppImage .flatpak .tar.gz
//            .tar.xz .tar.zst .zip). The extension rule keeps a download from taking the name of
//            one of Vorlin's own files in that folder (settings, log, profiles).
// sha256     the SHA-256 of the installer; a download with another digest is deleted.
class VersionFile
{
public:
    static constexpr qsizetype maxSize = 16 * 1024;

    QString version;
    QString installer;
    QByteArray sha256; // 32 raw bytes

    // The file's contents, or nothing with the reason in *error.
    static std::optional<VersionFile> parse(const QByteArray &text, QString *error = nullptr);

    // Compares two versions by their numeric parts, a missing part counting as 0 ("5.1" equals
    // "5.1.0"): negative when a is older than b, 0 when equal, positive when newer. A text that is
    // no version as described above is older than any version.
    static int compareVersions(const QString &a, const QString &b);
    static bool isVersion(const QString &text);

    // Empty when name may be used as the installer's file name, else why not.
    static QString installerNameProblem(const QString &name);
};
