#pragma once

#include <QDialog>
#include <QString>

class DirectoryList;
class OptionsStore;
class QComboBox;
class QLabel;
class QAbstractButton;

// "Choose Autosave Directory": a drive list, a directory view and "Select This Directory", for
// the Recording Setup Wizard. It starts on the default autosave folder and works on its own
// copy of the choice: drives it cannot move to are passed over silently, and only "Select This
// Directory" writes the store's drive and folder (with their rules). It is made each time it is
// shown and deletes itself when closed.
class AutosaveDirectoryChooser : public QDialog
{
    Q_OBJECT
public:
    explicit AutosaveDirectoryChooser(OptionsStore *store, QWidget *parent = nullptr);

    QString drive() const;
    QString directory() const;
    QComboBox *driveList() const { return m_drives; }
    DirectoryList *directoryList() const { return m_dirs; }
    QLabel *pathLabel() const { return m_path; }
    QAbstractButton *selectButton() const { return m_select; }

    // Moves the directory view to a drive of the list; false (and nothing moves) when it cannot.
    bool chooseDrive(const QString &drive);
    // "Select This Directory".
    void selectDirectory();

signals:
    // The chosen folder, for the wizard's labels; sent before the store is written.
    void directorySelected(const QString &path);

private:
    void moveTo(const QString &path);

    OptionsStore *m_store;
    QComboBox *m_drives;
    DirectoryList *m_dirs;
    QLabel *m_path;
    QAbstractButton *m_select;
};
