/*
 * Stands in for the recorder's window. Each call appends an entry to calls: the method name, plus
 * '|' and the arguments for methods that carry them, so a test compares whole sequences.
 * runencoder always succeeds and keeps the recorded time separately, and compressedPathFor defers
 * to TakePaths with an extension the test can change.
 */
#pragma once

#include "core/recorderhost.h"
#include "core/takepaths.h"

#include <QStringList>
#include <functional>

// Records what the recorder asked of its window.
class FakeRecorderHost : public RecorderHost
{
public:
    void restoreNormalWindow() override { calls << QStringLiteral("restoreNormalWindow"); }
    void showLargeFileWarning() override { calls << QStringLiteral("showLargeFileWarning"); }
    void showWavPostSaveWindow() override { calls << QStringLiteral("showWavPostSaveWindow"); }
    void showConversionWindow() override
    {
        calls << QStringLiteral("showConversionWindow");
        // The hook runs after the call is logged, so a test can act while the window would be
        // showing.
        if (onConversionWindow)
            onConversionWindow();
    }
    bool runencoder(const QString &switches, const QString &input, const QString &output,
                    const QDateTime &recorded) override
    {
        calls << QStringLiteral("runencoder|") + switches + QLatin1Char('|') + input + QLatin1Char('|') + output;
        // The time is kept apart from the string, one entry per runencoder call, in call order.
        recordedTimes << recorded;
        return true;
    }
    QString compressedPathFor(const QString &wavPath) const override
    {
        // With the default extension, the WAV path is mapped to its ".mp3" counterpart by
        // TakePaths.
        return TakePaths::compressedPathFor(wavPath, compressedExtension);
    }
    void watchencoder(const QString &input) override { calls << QStringLiteral("watchencoder|") + input; }
    // The tab number follows the bar, so tab 2 logs "showOptionsWindow|2".
    void showOptionsWindow(int tab) override { calls << QStringLiteral("showOptionsWindow|%1").arg(tab); }
    void processPendingEvents() override { calls << QStringLiteral("processPendingEvents"); }

    QStringList calls;
    QList<QDateTime> recordedTimes;
    QString compressedExtension = QStringLiteral(".mp3");
    std::function<void()> onConversionWindow;
};
