#pragma once

#include "windows/buttonclosedialog.h"

class ConversionStatus;
class DesktopServices;
class LcdDisplay;
class QLabel;
class QProgressBar;
class SoundPlayer;
class StatusBox;
class XpBs;
struct TakePaths;

// The conversion window: shows a ConversionStatus (the encoder watch writes it) and offers the
// MP3 and its folder once the conversion is done.
class Form1 : public ButtonClosedDialog
{
    Q_OBJECT
public:
    // status, paths and desktop must outlive the window; lcd1 may be null.
    Form1(ConversionStatus *status, const TakePaths *paths, DesktopServices *desktop, const LcdDisplay *lcd1,
          QWidget *parent = nullptr);

    // Shows a conversion window modally over owner (may be null) and returns when it has closed;
    // the receiver of EncoderRunner::conversionWindowRequested. Its buttons play no click sounds.
    static void showModal(ConversionStatus *status, const TakePaths *paths, DesktopServices *desktop,
                          const LcdDisplay *lcd1, QWidget *owner);
    // The same, with the buttons' click sounds played on buttonSounds.
    static void showModalWithClickSounds(ConversionStatus *status, const TakePaths *paths,
                                         DesktopServices *desktop, const LcdDisplay *lcd1, QWidget *owner,
                                         SoundPlayer *buttonSounds);

    QLabel *Label8() const { return m_label[0]; }
    QLabel *Label1() const { return m_label[1]; }
    QLabel *Label2() const { return m_label[2]; }
    QLabel *Label3() const { return m_label[3]; }
    QLabel *Label4() const { return m_label4; }
    QLabel *Label5() const { return m_label5; }
    XpBs *XpBs1() const { return m_close; }
    XpBs *XpBs2() const { return m_listen; }
    XpBs *XpBs3() const { return m_openLocation; }
    QProgressBar *progressBar() const { return m_progress; }
    StatusBox *statusBox() const { return m_box; }

private:
    void refresh();

    ConversionStatus *m_status;
    const TakePaths *m_paths;
    DesktopServices *m_desktop;
    StatusBox *m_box;
    QLabel *m_label[4];
    QLabel *m_label4;
    QLabel *m_label5;
    QProgressBar *m_progress;
    XpBs *m_listen;
    XpBs *m_openLocation;
    XpBs *m_close;
};
