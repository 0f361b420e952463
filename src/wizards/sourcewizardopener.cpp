#include "wizards/sourcewizardopener.h"

#include "wizards/screenshotwindows.h"
#include "wizards/sourceselectionwizard.h"

SourceWizardOpener::SourceWizardOpener(const SourceWizardServices &services, QWidget *owner)
    : QObject(owner), m_services(services), m_owner(owner), m_screenshots(new ScreenshotWindows(owner, this))
{
}

SourceSelectionWizard *SourceWizardOpener::open()
{
    if (!m_wizard)
        m_wizard = new SourceSelectionWizard(m_services, m_screenshots, m_owner);
    m_wizard->show();
    m_wizard->raise();
    m_wizard->activateWindow();
    return m_wizard;
}

SourceSelectionWizard *SourceWizardOpener::wizard() const
{
    return m_wizard;
}
