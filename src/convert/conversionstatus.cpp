#include "convert/conversionstatus.h"

#include <algorithm>

ConversionStatus::ConversionStatus(QObject *parent) : QObject(parent)
{
    // Fills m_text, which the member initialisers leave empty. changed is emitted here before any
    // receiver can be connected.
    reset();
}

void ConversionStatus::reset(const QString &formatName)
{
    m_formatName = formatName;
    m_text[0] = savingCompleteText();
    m_text[1] = pleaseWaitText(m_formatName);
    m_text[2] = conversionCompleteText();
    m_text[3] = wavDeletedText();
    m_visible[0] = m_visible[1] = true;
    m_visible[2] = m_visible[3] = false;
    m_fileButtons = false;
    m_progress = 0;
    // Cleared directly rather than through setTimeLeft, so the whole reset emits changed only
    // once.
    m_timeLeft.clear();
    emit changed();
}

void ConversionStatus::setTimeLeft(const QString &timeLeft)
{
    // An equal value returns without emitting, so repeated progress lines with the same ETA do not
    // redraw the window.
    if (timeLeft == m_timeLeft)
        return;
    m_timeLeft = timeLeft;
    emit changed();
}

void ConversionStatus::setProgress(int percent)
{
    // Out-of-range values are pinned before the comparison: 130 becomes 100 and -5 becomes 0. So
    // 130 arriving after 100 emits nothing.
    percent = std::clamp(percent, 0, 100);
    if (percent == m_progress)
        return;
    m_progress = percent;
    emit changed();
}

void ConversionStatus::setFileLocation(const QString &path)
{
    // There is no equality check here: every call emits changed, even with the same path.
    m_fileLocation = path;
    emit changed();
}

void ConversionStatus::showDone()
{
    m_text[1] = doneText(m_formatName);
    m_text[2] = conversionCompleteText();
    m_visible[2] = true;
    m_fileButtons = true;
    // Progress jumps to 100 whatever the encoder's last line said.
    m_progress = 100;
    emit changed();
}

void ConversionStatus::showWavDeleted()
{
    m_text[3] = wavDeletedText();
    m_visible[3] = true;
    emit changed();
}

void ConversionStatus::showWavTrashed()
{
    m_text[3] = wavTrashedText();
    m_visible[3] = true;
    emit changed();
}

void ConversionStatus::showFailed(const QString &errorLine)
{
    m_text[1] = failedText(m_formatName);
    m_text[2] = errorLine;
    m_visible[2] = !errorLine.isEmpty();
    m_visible[3] = false;
    m_fileButtons = false;
    emit changed();
}

void ConversionStatus::requestClose()
{
    emit closeRequested();
}

QString ConversionStatus::lineText(int line) const
{
    // A line number outside 1..4 gives an empty string instead of indexing past the array, and
    // isLineVisible gives false for it.
    return line >= 1 && line <= 4 ? m_text[line - 1] : QString();
}

bool ConversionStatus::isLineVisible(int line) const
{
    return line >= 1 && line <= 4 && m_visible[line - 1];
}

bool ConversionStatus::areFileButtonsEnabled() const
{
    return m_fileButtons;
}
int ConversionStatus::progress() const
{
    return m_progress;
}
QString ConversionStatus::fileLocation() const
{
    return m_fileLocation;
}

QString ConversionStatus::savingCompleteText()
{
    return QStringLiteral("Saving wav complete");
}
QString ConversionStatus::pleaseWaitText(const QString &formatName)
{
    return QStringLiteral("Currently converting Wav to ") + formatName + QStringLiteral(".....Please wait");
}
QString ConversionStatus::doneText(const QString &formatName)
{
    return QStringLiteral("Currently converting Wav to ") + formatName + QStringLiteral(".........Done");
}
QString ConversionStatus::failedText(const QString &formatName)
{
    return QStringLiteral("Currently converting Wav to ") + formatName + QStringLiteral(".........Failed");
}
QString ConversionStatus::conversionCompleteText()
{
    return QStringLiteral("Conversion Complete");
}
QString ConversionStatus::wavDeletedText()
{
    return QStringLiteral("Temporary wav file deleted");
}

QString ConversionStatus::wavTrashedText()
{
    return QStringLiteral("Wav file moved to the Trash");
}
