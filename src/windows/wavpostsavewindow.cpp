/*
 * A modeless post-save dialog: one status line in a StatusBox, plus Listen, Open Location and
 * Close buttons laid out by ButtonClosedDialog. The buttons read LastSavedPath and LastSavedDir
 * through lambdas at click time, not at construction.
 */
#include "windows/wavpostsavewindow.h"

#include "controls/xpbs.h"
#include "core/takepaths.h"
#include "platform/desktop/desktopservices.h"
#include "windows/statusbox.h"

WavPostSaveWindow::WavPostSaveWindow(const TakePaths *paths, DesktopServices *desktop, const LcdDisplay *lcd1,
                                     QWidget *parent)
    : ButtonClosedDialog(parent), m_paths(paths), m_desktop(desktop), m_box(new StatusBox(lcd1, this))
{
    setObjectName(QStringLiteral("WavPostSaveWindow"));
    setModal(false);
    m_box->addLine(QStringLiteral("StatusLine"), savedText());

    // With a null paths, the lambdas return empty strings instead of dereferencing it.
    const FileButtons buttons = layOutWithFileButtons(
        {m_box}, {"ListenButton", "OpenLocationButton", "CloseButton"}, m_desktop,
        [this] { return m_paths ? m_paths->LastSavedPath : QString(); },
        [this] { return m_paths ? m_paths->LastSavedDir : QString(); });
    m_listen = buttons.listen;
    m_openLocation = buttons.openLocation;
    m_close = buttons.close;
}

void WavPostSaveWindow::showEvent(QShowEvent *event)
{
    // The panel's colours may have changed since the last save.
    m_box->readColors();
    // The colours are read before the base handler runs, so the box appears already in LCD1's
    // current colours.
    ButtonClosedDialog::showEvent(event);
}

void WavPostSaveWindow::present()
{
    // Already shown windows get no show event; the colours are read here for them.
    m_box->readColors();
    show();
    raise();
    activateWindow();
}

QString WavPostSaveWindow::savedText()
{
    return QStringLiteral("Wav file successfully saved");
}
