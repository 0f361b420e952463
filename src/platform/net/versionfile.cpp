/*
 * Reads and checks the update server's version file. parse walks it line by line, routes each
 * known key through a flag that refuses repeats, and checks each value: isVersion for the version,
 * installerNameProblem for the installer, and a hex round trip for the digest. versionParts is the
 * one number parser behind both isVersion and compareVersions, so the two agree on what a version
 * is.
 */
#include "platform/net/versionfile.h"

#include <QList>
#include <QStringList>

namespace {

constexpr int maxVersionParts = 4;
// Nine decimal digits top out at 999999999, which fits in an int, so toInt below cannot overflow.
constexpr int maxPartDigits = 9;
constexpr qsizetype maxInstallerName = 128;

// Parts of a version, or an empty list when text is none.
QList<int> versionParts(const QString &text)
{
    // Splitting never gives an empty list: an empty text gives one empty part, which the
    // empty-part check refuses, so "" and "5..1" both fail.
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() > maxVersionParts)
        return {};
    QList<int> numbers;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > maxPartDigits)
            return {};
        // Only ASCII digits pass, so a part such as "+5" or " 5" is refused before toInt sees it.
        for (QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return {};
        numbers << part.toInt();
    }
    return numbers;
}

// Stores the reason only when the caller asked for one and returns false.
bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

std::optional<VersionFile> VersionFile::parse(const QByteArray &text, QString *error)
{
    if (text.size() > maxSize) {
        fail(error, QStringLiteral("the file is larger than %1 bytes").arg(maxSize));
        return std::nullopt;
    }
    VersionFile file;
    bool haveVersion = false;
    bool haveInstaller = false;
    bool haveSha = false;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Trimming also drops the '\r' that a CRLF line end leaves after splitting on '\n'.
        const QString line = QString::fromUtf8(lines[i]).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The first '=' splits the line, so a value may itself hold '=': "a=b=c" gives key "a" and
        // value "b=c".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) {
            fail(error, QStringLiteral("line %1 is not key=value").arg(i + 1));
            return std::nullopt;
        }
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // seen points at the flag of the key found and then picks the branch below, so all three
        // keys share one duplicate test; unknown keys are skipped before that test, so they may
        // repeat.
        bool *seen = nullptr;
        if (key == QLatin1String("version"))
            seen = &haveVersion;
        else if (key == QLatin1String("installer"))
            seen = &haveInstaller;
        else if (key == QLatin1String("sha256"))
            seen = &haveSha;
        else
            continue;
        if (*seen) {
            fail(error, QStringLiteral("\"%1\" is given twice").arg(key));
            return std::nullopt;
        }
        *seen = true;
        if (seen == &haveVersion) {
            if (!isVersion(value)) {
                fail(error, QStringLiteral("\"%1\" is not a version").arg(value));
                return std::nullopt;
            }
            file.version = value;
        } else if (seen == &haveInstaller) {
            const QString problem = installerNameProblem(value);
            if (!problem.isEmpty()) {
                fail(error, problem);
                return std::nullopt;
            }
            file.installer = value;
        } else {
            // A character outside Latin-1 becomes '?' here, which the hex checks below refuse.
            const QByteArray hex = value.toLatin1();
            const QByteArray digest = QByteArray::fromHex(hex);
            // fromHex skips what is no hex digit, so the length and the round trip both count.
            if (value.size() != 64 || digest.size() != 32 || digest.toHex() != hex.toLower()) {
                fail(error, QStringLiteral("sha256 is not 64 hex digits"));
                return std::nullopt;
            }
            file.sha256 = digest;
        }
    }
    // Checked after the last line, so the keys may come in any order; a file of only comments
    // fails here.
    if (!haveVersion || !haveInstaller || !haveSha) {
        fail(error, QStringLiteral("version, installer and sha256 are all required"));
        return std::nullopt;
    }
    return file;
}

bool VersionFile::isVersion(const QString &text)
{
    return !versionParts(text).isEmpty();
}

int VersionFile::compareVersions(const QString &a, const QString &b)
{
    const QList<int> left = versionParts(a);
    const QList<int> right = versionParts(b);
    // When either side is no version, the valid side counts as newer and two invalid texts compare
    // equal: ("x", "1") gives 0 - 1 = -1.
    if (left.isEmpty() || right.isEmpty())
        return int(!left.isEmpty()) - int(!right.isEmpty());
    for (int i = 0; i < maxVersionParts; ++i) {
        const int l = i < left.size() ? left[i] : 0;
        const int r = i < right.size() ? right[i] : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

QString VersionFile::installerNameProblem(const QString &name)
{
    const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
    if (name.isEmpty() || name.size() > maxInstallerName)
        return QStringLiteral("installer name %1 must have 1 to %2 characters")
            .arg(quoted)
            .arg(maxInstallerName);
    // '/' and '\' would fail the character rule too, but ".." is made of allowed characters and is
    // only caught here.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1String("..")))
        return QStringLiteral("installer name %1 is not a plain file name").arg(quoted);
    for (QChar c : name) {
        const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                             (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                             (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                             QStringLiteral("._-+~").contains(c);
        if (!allowed)
            return QStringLiteral("installer name %1 has a character other than A-Z a-z 0-9 . _ - + ~")
                .arg(quoted);
    }
    if (name.startsWith(QLatin1Char('.')))
        return QStringLiteral("installer name %1 starts with '.'").arg(quoted);
    static const char *const extensions[] = {".deb",    ".rpm",    ".AppImage", ".flatpak",
                                             ".tar.gz", ".tar.xz", ".tar.zst",  ".zip"};
    for (const char *extension : extensions) {
        const QString ext = QString::fromLatin1(extension);
        // The extension must have something before it and match in case: "a.deb" passes, "a.DEB"
        // does not.
        if (name.size() > ext.size() && name.endsWith(ext))
            return {};
    }
    return QStringLiteral("installer name %1 does not end in an installer extension").arg(quoted);
}
