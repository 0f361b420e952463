#pragma once

#include "windows/buttonclosedialog.h"

class DesktopServices;
class LcdDisplay;
class XpBs;
class StatusBox;
struct TakePaths;

// The window after a save that writes a WAV only: offers to play the file or open its folder.
// Modeless; the buttons act on the paths as they are when clicked, and the status box takes
// LCD1's colours each time the window is shown, so a later save can bring the same window
// forward with present().
class WavPostSaveWindow : public ButtonClosedDialog
{
    Q_OBJECT
public:
    // paths and desktop must outlive the window; lcd1 may be null.
    WavPostSaveWindow(const TakePaths *paths, DesktopServices *desktop, const LcdDisplay *lcd1,
                      QWidget *parent = nullptr);

    // Shows the window modeless, or brings it forward when it is already open.
    void present();

    XpBs *listenButton() const { return m_listen; }
    XpBs *openLocationButton() const { return m_openLocation; }
    XpBs *closeButton() const { return m_close; }
    StatusBox *statusBox() const { return m_box; }

    static QString savedText();

protected:
    void showEvent(QShowEvent *event) override;

private:
    const TakePaths *m_paths;
    DesktopServices *m_desktop;
    StatusBox *m_box;
    XpBs *m_listen;
    XpBs *m_openLocation;
    XpBs *m_close;
};
