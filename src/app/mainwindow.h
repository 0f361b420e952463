#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>

class DesktopServices;
struct MainWindowSettings;
class MeterBar;
class MeterScale;
class SoundPlayer;
class StatusPanel;
class XpBs;

// The main window: a skinned frameless window with the status panel, the two meter bars and the
// buttons. It only shows: what a button does is connected from outside (see Session), and its
// look and place come from and go back to the settings file through applySettings/fillSettings.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    // buttonSounds: where the buttons' click sounds go; null plays none.
    explicit MainWindow(DesktopServices *desktop, SoundPlayer *buttonSounds = nullptr, QWidget *parent = nullptr);
    ~MainWindow() override;

    StatusPanel *statusPanel() const { return m_panel; }
    MeterBar *bar(int index) const { return index == 0 ? m_bar0 : m_bar1; }
    // A button of the window by its design name ("Command2", "command6", ...).
    XpBs *button(const QString &objectName) const;

    void AlwaysOnTop(bool on);
    bool isPinned() const { return m_pinned; }

    // The look without a settings file: white bars with black.
    void applyDefaultLook();
    // Position (kept, not applied), pin, LCD and bar colours and the fields the window carries from
    // start to exit. The size of the stored size mode follows with applyStoredSize().
    void applySettings(const MainWindowSettings &settings);
    void applyStoredSize();
    // On X11 the window goes where the settings file last had it (at its present size), moved
    // onto a screen there is now when that place is off every screen. A compositor places its
    // windows itself.
    void applyStoredPosition();
    // Vorlin's dBFS scale under the meter's bars (left out, like the tools, when the window is
    // small).
    void setMeterScaleShown(bool shown);
    MeterScale *meterScale() const { return m_scale; }
    // The window's part of the settings file: its height, position, colours, pin and carried fields.
    void fillSettings(MainWindowSettings &settings) const;

    // Asked when the window manager closes the window (Alt+F4): true lets it close.
    void setCloseHandler(std::function<bool()> handler) { m_closeHandler = std::move(handler); }

signals:
    void shown();

protected:
    // Asks the compositor or window manager to move the window with the pointer (a left-button press
    // on a drag handle); false where the platform offers no such move.
    virtual bool startSystemMove();

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildUi();
    XpBs *makeButton(const char *objectName, const QString &caption, const QString &toolTip,
                     QWidget *parent = nullptr);
    void fitLayoutToSize();

    DesktopServices *m_desktop;
    SoundPlayer *m_buttonSounds;
    StatusPanel *m_panel = nullptr;
    MeterBar *m_bar0 = nullptr;
    MeterBar *m_bar1 = nullptr;
    QWidget *m_toolRow = nullptr;
    MeterScale *m_scale = nullptr;
    bool m_scaleWanted = false;
    QSize m_fullLayoutMinimum;
    std::function<bool()> m_closeHandler;

    // Fields of the settings file that the window only carries from start to exit.
    QString m_carriedText;
    QString m_sizeMode;
    bool m_pinned = false;
    // The position the settings file gave (twips). It is not applied: the window manager or the
    // compositor places the window at start. Where the window cannot learn its position (Wayland)
    // it is written back as it came.
    float m_storedLeft = 0;
    float m_storedTop = 0;

    QPoint m_dragOrigin;
    bool m_dragging = false;
};
