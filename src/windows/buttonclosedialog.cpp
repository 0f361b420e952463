#include "windows/buttonclosedialog.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

ButtonClosedDialog::ButtonClosedDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setSizeGripEnabled(false);
}

void ButtonClosedDialog::closeWindow()
{
    done(QDialog::Accepted);
}

void ButtonClosedDialog::centreOnScreen()
{
    QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    adjustSize();
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void ButtonClosedDialog::reject()
{
    // Escape and the window manager end up here; only the window's own button closes it.
}

void ButtonClosedDialog::showEvent(QShowEvent *event)
{
    centreOnScreen();
    QDialog::showEvent(event);
}

void ButtonClosedDialog::closeEvent(QCloseEvent *event)
{
    // Spontaneous: the window manager (Alt+F4 and the like), which the user must not use here.
    if (event->spontaneous())
        event->ignore();
    else
        event->accept();
}
