#pragma once

#include "core/takelogreader.h"

#include <QDialog>
#include <QList>

class DesktopServices;
class QPushButton;
class QTreeWidget;

// "Recent Takes": the takes of the take log (takes.log in the program's folder), newest first, with
// their start, length, what stopped them, peak, clipped samples and file. A file that has gone since
// is shown as gone. Play opens the selected take's file in the desktop's player, Open Folder its
// folder, Copy Path puts its path on the clipboard. The log is read again whenever the window shows.
class RecentTakesWindow : public QDialog
{
    Q_OBJECT
public:
    RecentTakesWindow(const QString &logPath, DesktopServices *desktop, QWidget *parent = nullptr);

    // Reads the log again.
    void reload();
    QTreeWidget *list() const { return m_list; }
    // The file a row stands for: the saved WAV, else the MP3 made from it; empty when none.
    static QString fileOf(const LoggedTake &take);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateButtons();
    QString selectedFile() const;
    bool selectedFileExists() const;
    void play();

    QString m_logPath;
    DesktopServices *m_desktop;
    QList<LoggedTake> m_takes;
    QTreeWidget *m_list;
    QPushButton *m_play;
    QPushButton *m_openFolder;
    QPushButton *m_copyPath;
};
