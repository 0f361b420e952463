/*
 * Implements a frameless dialog that only its own button closes. reject() does nothing, so Escape
 * leaves it open, and closeEvent() refuses spontaneous closes from the window manager while still
 * accepting close() from code. Each show centres the dialog on its parent's screen, or on the
 * primary screen when there is no parent. Subclasses build their content with
 * layOutWithFileButtons(), which stacks the body widgets above a row of three buttons. The first
 * two buttons ask a callback for a path at click time and hand it to the desktop services; the
 * third calls closeWindow(), which ends any modal loop with Accepted.
 */
#include "windows/buttonclosedialog.h"

#include "controls/xpbs.h"
#include "platform/desktop/desktopservices.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

XpBs *ButtonClosedDialog::makeButton(const char *objectName, const QString &caption, QWidget *parent)
{
    auto *button = new XpBs(caption, 3, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    // The accessible name is the caption as read, without the access key's "&".
    QString name = caption;
    name.remove(QLatin1Char('&'));
    button->setAccessibleName(name);
    button->setMinimumHeight(25);
    return button;
}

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
    // The dialog follows its parent onto that window's monitor. If neither the parent nor the
    // application gives a screen, the dialog keeps its current position.
    QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // adjustSize() runs first so that width() and height() are the laid-out size. For example,
    // with an available area of 1920x1040 at the origin and a 460x200 dialog, Qt's centre is (959,
    // 519), so the top-left lands at (729, 419).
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
    // The dialog is centred before the base show handling on every show, not just the first.
    centreOnScreen();
    QDialog::showEvent(event);
}

// Close events that are not spontaneous come from close() in code and are accepted, so the program
// can still shut the window.
void ButtonClosedDialog::closeEvent(QCloseEvent *event)
{
    // Spontaneous: the window manager (Alt+F4 and the like), which the user must not use here.
    if (event->spontaneous())
        event->ignore();
    else
        event->accept();
}

ButtonClosedDialog::FileButtons ButtonClosedDialog::layOutWithFileButtons(const QList<QWidget *> &body,
                                                                          const char *const (&names)[3],
                                                                          DesktopServices *desktop,
                                                                          std::function<QString()> file,
                                                                          std::function<QString()> folder)
{
    // The buttons are created in the fixed order listen, open location, close, which matches
    // names[0], names[1] and names[2]. The "&" before L, O and C gives each button its access key.
    FileButtons b{makeButton(names[0], QStringLiteral("&Listen to file using default player"), this),
                  makeButton(names[1], QStringLiteral("&Open file location"), this),
                  makeButton(names[2], QStringLiteral("&Close"), this)};

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(b.listen);
    buttons->addWidget(b.openLocation);
    // The stretch pushes Close to the right edge, apart from the two file buttons.
    buttons->addStretch(1);
    buttons->addWidget(b.close);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);
    for (QWidget *widget : body)
        layout->addWidget(widget);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    // The callbacks are moved into the lambdas and called at each click, so the path is whatever
    // they name at that moment. A null desktop or an empty path makes the click do nothing.
    connect(b.listen, &XpBs::clicked, this, [desktop, file = std::move(file)] {
        const QString path = file();
        if (desktop && !path.isEmpty())
            desktop->openFile(path);
    });
    connect(b.openLocation, &XpBs::clicked, this, [desktop, folder = std::move(folder)] {
        const QString path = folder();
        if (desktop && !path.isEmpty())
            desktop->openFolder(path);
    });
    connect(b.close, &XpBs::clicked, this, &ButtonClosedDialog::closeWindow);
    return b;
}
