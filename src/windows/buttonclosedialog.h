#pragma once

#include <QDialog>
#include <QList>

#include <functional>

class DesktopServices;
class XpBs;

// A frameless window centred on the screen that the user closes only through its own button:
// Escape and the window manager's close are ignored. Code may still close it (closeWindow(),
// close()), as the encoder watch and the program's exit do.
class ButtonClosedDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ButtonClosedDialog(QWidget *parent = nullptr);

    // Closes the window and ends its modal loop when it has one.
    void closeWindow();
    void centreOnScreen();

    void reject() override;

protected:
    struct FileButtons {
        XpBs *listen;
        XpBs *openLocation;
        XpBs *close;
    };
    // Lays the window out: the widgets of body one below the other, then the row "Listen to file
    // using default player", "Open file location" ... "Close" (object names in that order, access
    // keys L, O and C). The first two give the file and the folder that file() and folder() name
    // at the click to the desktop; Close closes the window.
    FileButtons layOutWithFileButtons(const QList<QWidget *> &body, const char *const (&names)[3],
                                      DesktopServices *desktop, std::function<QString()> file,
                                      std::function<QString()> folder);

    // A button of these windows: the rounded XP face in the desktop's colours.
    static XpBs *makeButton(const char *objectName, const QString &caption, QWidget *parent);

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};
