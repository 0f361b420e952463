/*
 * Splits a path's last element into name and extension, and appends the filter's first extension
 * to a save answer that has none, so "take" with "Wav File (*.wav)" becomes "take.wav".
 */
#include "platform/desktop/savefilename.h"

#include <QRegularExpression>

namespace {

// The position of the dot that begins the extension, or -1.
qsizetype extensionDot(const QString &path)
{
    // nameStart is just past the last slash, so a dot at or before it is a leading dot or in a
    // folder: "/a.b/take" and "x/.take" both give -1.
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > nameStart ? dot : -1;
}

} // namespace

QString SaveFileName::extension(const QString &path)
{
    const qsizetype dot = extensionDot(path);
    return dot < 0 ? QString() : path.mid(dot);
}

QString SaveFileName::withoutExtension(const QString &path)
{
    const qsizetype dot = extensionDot(path);
    return dot < 0 ? path : path.left(dot);
}

QString SaveFileName::filterExtension(const QString &filter)
{
    // Stops at a blank, ";", ")" or wildcard: "*.tar.gz" gives ".tar.gz", while "(*)" and "*.*"
    // give nothing.
    static const QRegularExpression pattern(QStringLiteral("\\*(\\.[^\\s;)*?\\[]+)"));
    const QRegularExpressionMatch m = pattern.match(filter);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString SaveFileName::completed(const QString &answer, const QString &filter)
{
    if (answer.isEmpty() || answer.endsWith(QLatin1Char('/')) || !extension(answer).isEmpty())
        return answer;
    return answer + filterExtension(filter);
}
