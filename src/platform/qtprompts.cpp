/*
 * Shows the program's prompts as Qt dialogs, each modal over the owner widget, which setOwner may
 * change between calls.
 */
#include "platform/qtprompts.h"

#include "platform/appinfo.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace {

QMessageBox::Icon toQt(Prompts::Icon icon)
{
    switch (icon) {
    case Prompts::Icon::Information:
        return QMessageBox::Information;
    case Prompts::Icon::Question:
        return QMessageBox::Question;
    case Prompts::Icon::Warning:
        return QMessageBox::Warning;
    case Prompts::Icon::Critical:
        return QMessageBox::Critical;
    // None, and any value not listed, shows no icon.
    case Prompts::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QString titleOr(const QString &title)
{
    // An empty title is replaced by AppInfo::title().
    return title.isEmpty() ? AppInfo::title() : title;
}

} // namespace

QtPrompts::QtPrompts(QWidget *owner) : m_owner(owner) {}

void QtPrompts::setOwner(QWidget *owner)
{
    m_owner = owner;
}

void QtPrompts::message(const QString &text, Icon icon, const QString &title)
{
    QMessageBox box(toQt(icon), titleOr(title), text, QMessageBox::Ok, m_owner);
    box.exec();
}

bool QtPrompts::question(const QString &text, Icon icon, const QString &title)
{
    QMessageBox box(toQt(icon), titleOr(title), text, QMessageBox::Yes | QMessageBox::No, m_owner);
    // Any answer other than Yes gives false.
    return box.exec() == QMessageBox::Yes;
}

QString QtPrompts::saveFileName(const QString &title, const QString &filter, const QString &directory,
                                const QString &fileName)
{
    // The dialog starts at directory joined with fileName: "/music" and "take.wav" give
    // "/music/take.wav".
    const QString start = fileName.isEmpty() ? directory : QDir(directory).filePath(fileName);
    // Overwriting is asked by the caller with its own wording, so the dialog must not ask too.
    return QFileDialog::getSaveFileName(m_owner, title, start, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString QtPrompts::openFileName(const QString &title, const QString &filter, const QString &directory,
                                const QString &fileName)
{
    // Unlike saveFileName, fileName is used as it stands, not joined to directory.
    const QString start = fileName.isEmpty() ? directory : fileName;
    return QFileDialog::getOpenFileName(m_owner, title, start, filter);
}

quint32 QtPrompts::chooseColor()
{
    const QColor c = QColorDialog::getColor(Qt::black, m_owner);
    // A cancelled dialog returns 0.
    if (!c.isValid())
        return 0;
    // Red fills the low byte, then green, then blue: (255, 128, 0) packs to 0x000080FF.
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}
