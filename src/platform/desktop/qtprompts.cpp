#include "platform/desktop/qtprompts.h"

#include "platform/appinfo.h"
#include "platform/bgrcolor.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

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
    case Prompts::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QString titleOr(const QString &title)
{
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
    return box.exec() == QMessageBox::Yes;
}

Prompts::Answer QtPrompts::questionWithCancel(const QString &text, Icon icon, const QString &title)
{
    QMessageBox box(toQt(icon), titleOr(title), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, m_owner);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    // Read from the button pressed: a box ended by the program's exit pressed none.
    QAbstractButton *clicked = box.clickedButton();
    if (clicked && clicked == box.button(QMessageBox::Yes))
        return Answer::Yes;
    if (clicked && clicked == box.button(QMessageBox::No))
        return Answer::No;
    return Answer::Cancel;
}

int QtPrompts::choose(const QString &text, const QStringList &buttons, int defaultButton, int escapeButton,
                      Icon icon, const QString &title)
{
    QMessageBox box(toQt(icon), titleOr(title), text, QMessageBox::NoButton, m_owner);
    QList<QPushButton *> pushButtons;
    for (const QString &caption : buttons)
        pushButtons << box.addButton(caption, QMessageBox::ActionRole);
    if (defaultButton >= 0 && defaultButton < pushButtons.size())
        box.setDefaultButton(pushButtons.at(defaultButton));
    if (escapeButton >= 0 && escapeButton < pushButtons.size())
        box.setEscapeButton(pushButtons.at(escapeButton));
    box.exec();
    const qsizetype chosen = pushButtons.indexOf(qobject_cast<QPushButton *>(box.clickedButton()));
    return chosen >= 0 ? int(chosen) : escapeButton;
}

QString QtPrompts::saveFileName(const QString &title, const QString &filter, const QString &directory,
                                const QString &fileName)
{
    const QString start = fileName.isEmpty() ? directory : QDir(directory).filePath(fileName);
    QFileDialog dialog(m_owner, title, start, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Overwriting is asked by the caller with its own wording, so the dialog must not ask too.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // Qt's own dialog reads double quotes in the typed name as a list of names ("a" "b") and answers
    // with one of them, so 'take "one".wav' would become "one". A file name may hold quotes: the
    // typed name is taken whole.
    const auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (edit && edit->text().contains(QLatin1Char('"')))
        return dialog.directory().absoluteFilePath(edit->text());
    return dialog.selectedFiles().value(0);
}

QString QtPrompts::openFileName(const QString &title, const QString &filter, const QString &directory,
                                const QString &fileName)
{
    const QString start = fileName.isEmpty() ? directory : fileName;
    return QFileDialog::getOpenFileName(m_owner, title, start, filter);
}

quint32 QtPrompts::chooseColor()
{
    const QColor c = QColorDialog::getColor(Qt::black, m_owner);
    return bgrFromColor(c); // a cancelled dialog gives an invalid colour, hence 0
}
