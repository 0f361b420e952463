#pragma once

#include <QDialog>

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
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};
