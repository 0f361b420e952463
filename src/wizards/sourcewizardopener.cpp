#include "wizards/sourcewizardopener.h"

#include "wizards/screenshotwindows.h"
#include "wizards/sourceselectionwizard.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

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
    // At the first start the wizard opens before the main window shows. A Wayland window can be
    // made a child of its owner only once the owner is on screen; until then the compositor treats
    // it as a window of its own, and the main window, mapped after it, covers it and takes the
    // keyboard. Shown again once the owner has drawn itself, it comes above it as on X11.
    if (!m_owner->isVisible() && QGuiApplication::platformName() == QLatin1String("wayland")) {
        m_owner->winId(); // the owner's window, to be told when it is exposed
        m_owner->windowHandle()->installEventFilter(this);
    }
    return m_wizard;
}

bool SourceWizardOpener::eventFilter(QObject *watched, QEvent *event)
{
    QWindow *owner = m_owner->windowHandle();
    if (watched == owner && event->type() == QEvent::Expose && owner->isExposed()) {
        owner->removeEventFilter(this);
        // After the expose has been handled: the owner's first frame is then on its surface.
        QTimer::singleShot(0, this, [this] {
            if (!m_wizard || !m_wizard->isVisible())
                return;
            m_wizard->hide();
            open();
        });
    }
    return QObject::eventFilter(watched, event);
}

SourceSelectionWizard *SourceWizardOpener::wizard() const
{
    return m_wizard;
}
