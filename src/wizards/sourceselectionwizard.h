#pragma once

#include "wizards/screenshotwindows.h"
#include "wizards/sourcewizardservices.h"

#include <QWidget>

class InputList;
class MixerLauncher;
class QGridLayout;
class QGroupBox;
class QAbstractButton;
class QStackedWidget;
class SoundSources;

// The Recording Source Selection Wizard: a guide through setting up the recording input, for a
// microphone (page M) or for what the computer plays (page O), chosen on page S. It opens the mixer
// on its input tab, plays the test sound, shows screenshot windows and lists the sound server's
// inputs to pick from. It changes no option of Vorlin's and writes no file. It deletes itself when
// closed; opened again it starts on page S.
class SourceSelectionWizard : public QWidget
{
    Q_OBJECT
public:
    enum class Page { S, M, O };

    SourceSelectionWizard(const SourceWizardServices &services, ScreenshotWindows *screenshots,
                          QWidget *parent = nullptr);
    ~SourceSelectionWizard() override;

    // Shown when a mixer launch fails, under the caption of the page's button that leads to
    // installing the mixer.
    static QString mixerFailureText();
    static QString getMixerCaption();

    Page currentPage() const;
    QAbstractButton *button(const QString &objectName) const;
    // The list of inputs on page M or O; null until that page was shown (or without a list).
    InputList *inputList(Page page) const;
    MixerLauncher *mixerLauncher(Page page) const;

public slots:
    void showPageM();
    void showPageO();

private:
    QWidget *buildPageS();
    QWidget *buildPageM();
    QWidget *buildPageO();
    QAbstractButton *addButton(const char *objectName, const QString &caption);
    QAbstractButton *redButton(const char *objectName, ScreenshotWindows::Shot shot);
    QWidget *footer(MixerLauncher *mixer, const char *getName, const char *finishName);
    void showInputs(Page page);
    void fitHeight();

    SourceWizardServices m_services;
    ScreenshotWindows *m_screenshots;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_pageS = nullptr;
    QWidget *m_pageM = nullptr;
    QWidget *m_pageO = nullptr;
    MixerLauncher *m_mixerM = nullptr;
    MixerLauncher *m_mixerO = nullptr;
    QGroupBox *m_inputsM = nullptr;
    QGroupBox *m_inputsO = nullptr;
    SoundSources *m_sources = nullptr;
    InputList *m_listM = nullptr;
    InputList *m_listO = nullptr;
};
