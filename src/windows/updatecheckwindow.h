#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

class Prompts;
class QFrame;
class QLabel;
class QProgressBar;
class QAbstractButton;
class UserSettings;
class WebUpdate;

// "Check For Updates": asks the update server for a newer Vorlin and has the web-update component
// download its installer into the program's folder. Modeless. "Check Now" hands the component its
// fixed values, starts it and shows "Finished" when it is done, whatever the outcome (the
// component writes the details to download.log); "Cancel" and the close box cancel it and close
// the window, which is then destroyed.
//
// The two addresses come from the user settings, section "Live Update": "Version File" (the
// version file, see VersionFile) and "Download Address" (the folder address the installer named
// in it is fetched from). Both default to the publisher's addresses (Publisher); the installed
// version is this Vorlin's own (AppInfo::version).
class UpdateCheckWindow : public QDialog
{
    Q_OBJECT
public:
    // settings and prompts must outlive the window, which owns update.
    UpdateCheckWindow(WebUpdate *update, UserSettings *settings, Prompts *prompts, const QString &programDir,
                      QWidget *parent = nullptr);

    // Opens the window with the real component, or brings the open one forward.
    static UpdateCheckWindow *present(UserSettings *settings, Prompts *prompts, const QString &programDir,
                                      QWidget *parent);

    void checkNow();
    void cancel();

    WebUpdate *webUpdate() const { return m_update; }
    QAbstractButton *checkNowButton() const { return m_checkNow; }
    QAbstractButton *cancelButton() const { return m_cancel; }
    QLabel *statusLabel() const { return m_status; }
    QProgressBar *progressBar() const { return m_progress; }

    static QString titleText();
    static QString currentVersion();
    static QString settingsSection();
    static QString versionFileKey();
    static QString downloadAddressKey();
    static QUrl defaultVersionFileUrl();
    static QUrl defaultDownloadUrl();
    static QString logFileName();

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void componentFinished();

    WebUpdate *m_update;
    UserSettings *m_settings;
    Prompts *m_prompts;
    QString m_programDir;
    QFrame *m_frame;
    QLabel *m_status;
    QProgressBar *m_progress;
    QAbstractButton *m_checkNow;
    QAbstractButton *m_cancel;
};
