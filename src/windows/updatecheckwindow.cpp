/*
 * A modeless dialog around a WebUpdate component: the component's status and progress signals
 * drive the label and the bar, Check Now configures and starts it, and its finished signal
 * re-enables the button and shows a message. The window takes ownership of the component by
 * reparenting it. present() keeps at most one window alive through a static QPointer, which turns
 * null once the window is deleted on close. Cancel, Escape and the close box all end in a close,
 * and closeEvent cancels any running check.
 */
#include "windows/updatecheckwindow.h"

#include "controls/chameleonbutton.h"

#include "platform/appinfo.h"
#include "platform/desktop/prompts.h"
#include "platform/desktop/usersettings.h"
#include "platform/net/networkwebupdate.h"
#include "platform/net/webupdate.h"
#include "platform/publisher.h"

#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Each button's caption also serves as its accessible name, and the object name lets the button be
// found by name.
chameleonButton *makeButton(const char *objectName, const QString &caption, QWidget *parent)
{
    auto *button = new chameleonButton(caption, 3, 1, parent);
    button->setMinimumHeight(25);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setAccessibleName(caption);
    return button;
}

} // namespace

UpdateCheckWindow::UpdateCheckWindow(WebUpdate *update, UserSettings *settings, Prompts *prompts,
                                     const QString &programDir, QWidget *parent)
    : QDialog(parent), m_update(update), m_settings(settings), m_prompts(prompts), m_programDir(programDir)
{
    setObjectName(QStringLiteral("UpdateCheckWindow"));
    setWindowTitle(titleText());
    setModal(false);
    // Reparenting makes the dialog delete the component along with itself.
    m_update->setParent(this);

    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("WebUpdateFrame"));
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_frame->setFrameShadow(QFrame::Sunken);
    m_status = new QLabel(
        QStringLiteral("Press Check Now to ask the update server for a newer version of Vorlin."), m_frame);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    m_status->setWordWrap(true);
    m_progress = new QProgressBar(m_frame);
    m_progress->setObjectName(QStringLiteral("DownloadProgress"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    auto *frameLayout = new QVBoxLayout(m_frame);
    frameLayout->addWidget(m_status);
    frameLayout->addWidget(m_progress);

    chameleonButton *checkNow = makeButton("CheckNowButton", QStringLiteral("Check Now"), this);
    checkNow->setDefault(true);
    m_checkNow = checkNow;
    m_cancel = makeButton("CancelButton", QStringLiteral("Cancel"), this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_checkNow);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_frame);
    layout->addLayout(buttons);
    setMinimumWidth(400);

    connect(m_checkNow, &QAbstractButton::clicked, this, &UpdateCheckWindow::checkNow);
    connect(m_cancel, &QAbstractButton::clicked, this, &UpdateCheckWindow::cancel);
    connect(m_update, &WebUpdate::statusChanged, m_status, &QLabel::setText);
    // A total of zero or less puts the bar into busy mode with range 0..0. Otherwise the
    // percentage is clamped: 1 500 of 6 000 bytes gives 25, and a received count above the total
    // still shows 100.
    connect(m_update, &WebUpdate::progressChanged, this, [this](qint64 received, qint64 total) {
        if (total <= 0) {
            m_progress->setRange(0, 0); // busy until the size is known
            return;
        }
        m_progress->setRange(0, 100);
        m_progress->setValue(int(std::clamp<qint64>(received * 100 / total, 0, 100)));
    });
    connect(m_update, &WebUpdate::finished, this, &UpdateCheckWindow::componentFinished);
}

UpdateCheckWindow *UpdateCheckWindow::present(UserSettings *settings, Prompts *prompts,
                                              const QString &programDir, QWidget *parent)
{
    // The QPointer clears itself when the window is destroyed, so the next call builds a new
    // window with a new NetworkWebUpdate. While the window exists, later calls reuse it and ignore
    // their own arguments.
    static QPointer<UpdateCheckWindow> open;
    if (!open) {
        open = new UpdateCheckWindow(new NetworkWebUpdate, settings, prompts, programDir, parent);
        open->setAttribute(Qt::WA_DeleteOnClose);
    }
    open->show();
    open->raise();
    open->activateWindow();
    return open;
}

void UpdateCheckWindow::checkNow()
{
    // A press while a check is running is ignored, so the component's settings never change in the
    // middle of a run.
    if (m_update->isRunning())
        return;
    const QString section = settingsSection();
    // Both addresses are read from the settings on every press, so an edit takes effect at the
    // next check. Each is read with the publisher's address as the default and trimmed of
    // surrounding spaces.
    m_update->setVersionFileUrl(
        QUrl(m_settings->value(section, versionFileKey(), defaultVersionFileUrl().toString())
                 .toString()
                 .trimmed()));
    m_update->setInstallerUrl(
        QUrl(m_settings->value(section, downloadAddressKey(), defaultDownloadUrl().toString())
                 .toString()
                 .trimmed()));
    // The installer and download.log both go into the program's folder.
    m_update->setDownloadFolder(m_programDir);
    m_update->setCurrentVersion(currentVersion());
    m_update->setLogFile(QDir(m_programDir).filePath(logFileName()));
    m_update->setShowProgress(true);
    m_update->setWriteLog(true);

    // One check at a time: each accepted press gets its own "Finished".
    m_checkNow->setEnabled(false);
    // Resets the bar, so a previous run's value or busy mode does not carry over into this check.
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_update->start();
}

void UpdateCheckWindow::cancel()
{
    // Asks the component to cancel even when no check is running; the close that follows checks
    // isRunning before cancelling again.
    m_update->cancel();
    close();
}

void UpdateCheckWindow::reject()
{
    // Escape closes the window as the close box does, cancelling a check in progress.
    close();
}

void UpdateCheckWindow::closeEvent(QCloseEvent *event)
{
    // Closing is always allowed; QDialog's own handler would route it through reject() again.
    if (m_update->isRunning())
        m_update->cancel();
    event->accept();
}

void UpdateCheckWindow::componentFinished()
{
    // Only the busy mode (maximum 0) is reset here; a determinate bar keeps its last percentage.
    m_checkNow->setEnabled(true);
    if (m_progress->maximum() == 0)
        m_progress->setRange(0, 100);
    m_prompts->message(QStringLiteral("Finished"), Prompts::Icon::Information);
}

QString UpdateCheckWindow::titleText()
{
    return QStringLiteral("Check For Updates");
}

QString UpdateCheckWindow::currentVersion()
{
    return AppInfo::version();
}

// checkNow reads the two addresses under this section and these keys; renaming any of them would
// leave already stored values unread.
QString UpdateCheckWindow::settingsSection()
{
    return QStringLiteral("Live Update");
}

QString UpdateCheckWindow::versionFileKey()
{
    return QStringLiteral("Version File");
}

QString UpdateCheckWindow::downloadAddressKey()
{
    return QStringLiteral("Download Address");
}

QUrl UpdateCheckWindow::defaultVersionFileUrl()
{
    return Publisher::updateVersionFile();
}

QUrl UpdateCheckWindow::defaultDownloadUrl()
{
    return Publisher::updateDownloadFolder();
}

QString UpdateCheckWindow::logFileName()
{
    return QStringLiteral("download.log");
}
