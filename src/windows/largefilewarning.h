#pragma once

#include "windows/buttonclosedialog.h"

class QCheckBox;
class QLabel;
class XpBs;
class UserSettings;

// True while the large-file warning is open; the tray icon ignores its clicks meanwhile.
bool LargeFileWarningOpen();

// Shown (modal, exec()) before a large take is saved: the save may make Vorlin seem frozen.
// Its check box is the startup setting "Show Tips at Startup" (section "Options"), written at
// each click.
class LargeFileWarning : public ButtonClosedDialog
{
    Q_OBJECT
public:
    // settings must outlive the window; parent is the main window, brought to the front.
    explicit LargeFileWarning(UserSettings *settings, QWidget *parent = nullptr);
    ~LargeFileWarning() override;

    QLabel *textLabel() const { return m_text; }
    QCheckBox *showAgainBox() const { return m_showAgain; }
    XpBs *okButton() const { return m_ok; }

    static QString titleText();
    static QString warningText();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    UserSettings *m_settings;
    QLabel *m_text;
    QCheckBox *m_showAgain;
    XpBs *m_ok;
};
