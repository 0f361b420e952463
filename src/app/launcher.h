#pragma once

#include <QObject>

class QTimer;
class QWidget;
class UserSettings;

// The invisible startup launcher: on its first tick it decides whether the source wizard is
// shown at this start (per-user setting "Options"/"Show Tips at Startup", default 1), then shows
// the main window.
class Launcher : public QObject
{
    Q_OBJECT
public:
    Launcher(UserSettings *settings, QWidget *mainWindow, QObject *parent = nullptr);

    void start();
    QTimer *timer() const { return m_timer; }
    bool wizardWanted() const { return m_wizardWanted; }

public slots:
    void tick();

signals:
    // The Recording Source Selection Wizard should be shown (modeless).
    void sourceWizardRequested();

private:
    UserSettings *m_settings;
    QWidget *m_mainWindow;
    QTimer *m_timer;
    bool m_wizardWanted = false;
};
