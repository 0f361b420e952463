/*
 * start() fires a short named timer. Its tick stops the timer and, when the tips setting is not 0,
 * writes it to "0" and asks for the wizard. The main window is then shown either way, so later
 * starts skip the wizard.
 */
#include "app/launcher.h"

#include "platform/desktop/usersettings.h"
#include "platform/namedtimer.h"

#include <QTimer>
#include <QWidget>

Launcher::Launcher(UserSettings *settings, QWidget *mainWindow, QObject *parent)
    : QObject(parent), m_settings(settings), m_mainWindow(mainWindow), m_timer(makeNamedTimer(this, "frmTipTimer", 10, false, &Launcher::tick))
{
}

void Launcher::start()
{
    m_timer->start();
}

void Launcher::tick()
{
    m_timer->stop();
    const int show =
        m_settings->value(QStringLiteral("Options"), QStringLiteral("Show Tips at Startup"), 1).toInt();
    if (show != 0) {
        // The wizard is shown at the first start only.
        m_settings->setValue(QStringLiteral("Options"), QStringLiteral("Show Tips at Startup"),
                             QStringLiteral("0"));
        m_wizardWanted = true;
        emit sourceWizardRequested();
    }
    m_mainWindow->show();
}
