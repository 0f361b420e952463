#pragma once

#include "wizards/sourcewizardservices.h"

#include <QObject>
#include <QPointer>

class QWidget;
class ScreenshotWindows;
class SourceSelectionWizard;

// Opens the Recording Source Selection Wizard for the window that owns it: a new wizard on page S,
// or the open one brought forward. The screenshot windows outlive the wizard that showed them, so
// they are kept here.
class SourceWizardOpener : public QObject
{
    Q_OBJECT
public:
    // The wizard and the screenshot windows are windows of owner.
    SourceWizardOpener(const SourceWizardServices &services, QWidget *owner);

    // The open wizard, or null.
    SourceSelectionWizard *wizard() const;
    ScreenshotWindows *screenshots() const { return m_screenshots; }

public slots:
    // Shows the wizard modeless and gives it the focus.
    SourceSelectionWizard *open();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SourceWizardServices m_services;
    QWidget *m_owner;
    ScreenshotWindows *m_screenshots;
    QPointer<SourceSelectionWizard> m_wizard;
};
