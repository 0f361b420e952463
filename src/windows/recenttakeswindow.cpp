/*
 * Lists the takes recorded in a log file and lets the user play the selected take, open its folder
 * or copy its path. reload() rereads the log at construction and on every show, rebuilding both
 * the rows and m_takes. Each row keeps its index into m_takes, which selectedFile() uses to find
 * the take again. fileOf() chooses the take's path, rows with no file or a vanished file are
 * greyed, and the buttons follow the current row.
 */
#include "windows/recenttakeswindow.h"

#include "platform/desktop/desktopservices.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// These values are column indices and must follow the order of the header labels in the
// constructor; ColumnCount is the number of columns.
enum Column { Start, Length, Reason, Peak, Clipped, File, ColumnCount };

QPushButton *button(const QString &caption, const char *objectName, const QString &accessibleName)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setAccessibleName(accessibleName);
    // With autoDefault off, none of these buttons becomes the dialog's default when Return is
    // pressed.
    b->setAutoDefault(false);
    return b;
}

} // namespace

QString RecentTakesWindow::fileOf(const LoggedTake &take)
{
    // A non-empty file field takes priority over the MP3 entry. For example, an empty file with
    // mp3 "failed: ..." gives an empty result.
    if (!take.file.isEmpty())
        return take.file;
    // Only a finished MP3 is a file; "failed: ..." and "running: ..." are not.
    if (!take.mp3.isEmpty() && !take.mp3.startsWith(QLatin1String("failed: ")) &&
        !take.mp3.startsWith(QLatin1String("running: ")))
        return take.mp3;
    // An empty result means the take has no file; reload() then shows its note, or "not saved".
    return {};
}

RecentTakesWindow::RecentTakesWindow(const QString &logPath, DesktopServices *desktop, QWidget *parent)
    : QDialog(parent), m_logPath(logPath), m_desktop(desktop)
{
    setObjectName(QStringLiteral("RecentTakes"));
    setWindowTitle(QStringLiteral("Recent Takes"));
    auto *v = new QVBoxLayout(this);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("TakeList"));
    m_list->setAccessibleName(QStringLiteral("Recent takes"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setHeaderLabels({QStringLiteral("Start"), QStringLiteral("Length"), QStringLiteral("Stopped by"),
                             QStringLiteral("Peak"), QStringLiteral("Clipped"), QStringLiteral("File")});
    m_list->header()->setStretchLastSection(true);
    v->addWidget(m_list);

    m_play = button(QStringLiteral("&Play"), "PlayTake", QStringLiteral("Play"));
    m_openFolder = button(QStringLiteral("Open &Folder"), "OpenTakeFolder", QStringLiteral("Open Folder"));
    m_copyPath = button(QStringLiteral("&Copy Path"), "CopyTakePath", QStringLiteral("Copy Path"));
    auto *close = button(QStringLiteral("Close"), "CloseRecentTakes", QStringLiteral("Close"));
    auto *buttons = new QDialogButtonBox(this);
    // The three action buttons sit in the box's action role; Close takes the reject role and ends
    // the dialog through reject().
    for (QPushButton *b : {m_play, m_openFolder, m_copyPath})
        buttons->addButton(b, QDialogButtonBox::ActionRole);
    buttons->addButton(close, QDialogButtonBox::RejectRole);
    v->addWidget(buttons);

    connect(m_play, &QPushButton::clicked, this, &RecentTakesWindow::play);
    connect(m_openFolder, &QPushButton::clicked, this, [this] {
        // Existence is checked again at the click, because the file may have been removed since
        // the list was read.
        if (m_desktop && selectedFileExists())
            m_desktop->openFolder(QFileInfo(selectedFile()).absolutePath());
    });
    connect(m_copyPath, &QPushButton::clicked, this, [this] {
        if (!selectedFile().isEmpty())
            QApplication::clipboard()->setText(selectedFile());
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &RecentTakesWindow::updateButtons);
    connect(m_list, &QTreeWidget::itemActivated, this, &RecentTakesWindow::play);
    resize(760, 360);
    reload();
}

void RecentTakesWindow::showEvent(QShowEvent *event)
{
    // Reloading on each show means a window that is reopened lists takes logged since it was last
    // shown.
    reload();
    QDialog::showEvent(event);
}

void RecentTakesWindow::reload()
{
    // m_takes is replaced before the rows are rebuilt, so the index stored in each row points into
    // the new list.
    m_takes = TakeLogReader::read(m_logPath);
    m_list->clear();
    for (int i = 0; i < m_takes.size(); ++i) {
        const LoggedTake &take = m_takes.at(i);
        const QString file = fileOf(take);
        QString shownFile = file;
        // Whether the file exists is judged only at reload time. A missing file is shown as "gone:
        // " followed by its path.
        const bool gone = !file.isEmpty() && !QFileInfo::exists(file);
        if (file.isEmpty())
            shownFile = take.note.isEmpty() ? QStringLiteral("not saved") : take.note;
        else if (gone)
            shownFile = QStringLiteral("gone: ") + file;
        // For example, "-3.2" becomes "-3.2 dBFS"; an empty peak stays empty rather than showing a
        // bare unit.
        QString peak = take.peakDbfs;
        if (!peak.isEmpty())
            peak += QStringLiteral(" dBFS");
        auto *item = new QTreeWidgetItem(
            QStringList{take.start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), take.length, take.reason, peak,
                        take.clippedSamples, shownFile});
        // This index into m_takes, stored on the Start column, is what selectedFile() reads back.
        item->setData(Start, Qt::UserRole, i);
        for (int c : {Length, Peak, Clipped})
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        // Rows with no file, or with a file that has gone, get the disabled text colour in every
        // column.
        if (gone || file.isEmpty()) {
            for (int c = 0; c < ColumnCount; ++c)
                item->setForeground(c, palette().brush(QPalette::Disabled, QPalette::Text));
        }
        m_list->addTopLevelItem(item);
    }
    // Every column except File is fitted to its contents; File, the last section, stretches into
    // the remaining width.
    for (int c = 0; c < File; ++c)
        m_list->resizeColumnToContents(c);
    // Selecting the first row makes the buttons reflect it. With an empty log nothing is selected,
    // and updateButtons() disables all three buttons.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    updateButtons();
}

QString RecentTakesWindow::selectedFile() const
{
    const QTreeWidgetItem *item = m_list->currentItem();
    if (!item)
        return {};
    const int i = item->data(Start, Qt::UserRole).toInt();
    // An index outside m_takes gives an empty path instead of reading past the list.
    return i >= 0 && i < m_takes.size() ? fileOf(m_takes.at(i)) : QString();
}

bool RecentTakesWindow::selectedFileExists() const
{
    const QString file = selectedFile();
    return !file.isEmpty() && QFileInfo::exists(file);
}

void RecentTakesWindow::updateButtons()
{
    const bool exists = selectedFileExists();
    m_play->setEnabled(exists);
    m_openFolder->setEnabled(exists);
    // Copy Path needs only a path, so it stays enabled for a file that has gone.
    m_copyPath->setEnabled(!selectedFile().isEmpty());
}

void RecentTakesWindow::play()
{
    // The check is repeated here because itemActivated can reach play() even when the Play button
    // is disabled.
    if (m_desktop && selectedFileExists())
        m_desktop->openFile(selectedFile());
}
