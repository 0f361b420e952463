#pragma once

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
    virtual bool runencoder(const QString &switches, const QString &input, const QString &output) = 0;
    virtual void watchencoder(const QString &input) = 0;
    virtual void showOptionsWindow(int tab) = 0;
    // Lets pending window events run once.
    virtual void processPendingEvents() = 0;
};
