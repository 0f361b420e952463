#include "windows/wavpostsavewindow.h"

#include "core/takepaths.h"
#include "platform/desktopservices.h"
#include "windows/statusbox.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton *makeButton(const QString &objectName, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(caption);
    button->setAutoDefault(false);
    return button;
}

} // namespace

WavPostSaveWindow::WavPostSaveWindow(const TakePaths *paths, DesktopServices *desktop, const LcdDisplay *lcd1,
                                     QWidget *parent)
    : ButtonClosedDialog(parent), m_paths(paths), m_desktop(desktop), m_box(new StatusBox(lcd1, this))
{
    setObjectName(QStringLiteral("WavPostSaveWindow"));
    setModal(false);
    m_box->addLine(QStringLiteral("StatusLine"), savedText());

    m_listen = makeButton(QStringLiteral("ListenButton"),
                          QStringLiteral("Listen to file using default player"), this);
    m_openLocation =
        makeButton(QStringLiteral("OpenLocationButton"), QStringLiteral("Open file location"), this);
    m_close = makeButton(QStringLiteral("CloseButton"), QStringLiteral("Close"), this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_listen);
    buttons->addWidget(m_openLocation);
    buttons->addStretch(1);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);
    layout->addWidget(m_box);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    connect(m_listen, &QPushButton::clicked, this, [this] {
        if (m_desktop && m_paths)
            m_desktop->openFile(m_paths->LastSavedPath);
    });
    connect(m_openLocation, &QPushButton::clicked, this, [this] {
        if (m_desktop && m_paths)
            m_desktop->openFolder(m_paths->LastSavedDir);
    });
    connect(m_close, &QPushButton::clicked, this, &ButtonClosedDialog::closeWindow);
}

void WavPostSaveWindow::present()
{
    show();
    raise();
    activateWindow();
}

QString WavPostSaveWindow::savedText()
{
    return QStringLiteral("Wav file successfully saved");
}
