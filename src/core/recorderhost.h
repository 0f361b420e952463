#pragma once

#include <QDateTime>
#include <QString>

// What the recorder and the automation need from the window around them: the post-save and
// conversion windows, the encoder, the Options window. The main window implements it; tests
// use a recording fake.
class RecorderHost
{
public:
    virtual ~RecorderHost() = default;

    virtual void restoreNormalWindow() = 0;
    // Modal: returns when the user has closed the warning.
    virtual void showLargeFileWarning() = 0;
    virtual void showWavPostSaveWindow() = 0;
    // Modal: returns when the conversion window was closed (by the user or the encoder watch).
    virtual void showConversionWindow() = 0;
    // Converts the saved WAV input into output, the chosen compressed format; recorded is when the
    // take started (the files carry it).
    virtual bool runencoder(const QString &switches, const QString &input, const QString &output,
                            const QDateTime &recorded) = 0;
    // The compressed file a saved WAV becomes (TakePaths' rule with the chosen format's extension).
    virtual QString compressedPathFor(const QString &wavPath) const = 0;
    virtual void watchencoder(const QString &input) = 0;
    virtual void showOptionsWindow(int tab) = 0;
    // Lets pending window events run once.
    virtual void processPendingEvents() = 0;
};
