#pragma once

#include <QString>
#include <QTreeView>

class QFileSystemModel;
class QSortFilterProxyModel;

// A directory view of one drive: the way down to the drive's mount root, then the folders under
// it as a tree, with one current folder. The user picks a folder by clicking it or moving to it with the
// keys; code moves the view with setDrive() and setPath() without that counting as a pick. The
// folders are read from the disk only while the list is shown.
class DirectoryList : public QTreeView
{
    Q_OBJECT
public:
    explicit DirectoryList(QWidget *parent = nullptr);

    // Shows the folders under root; false (and nothing changes) when root is no readable folder.
    bool setDrive(const QString &root);
    QString drive() const { return m_drive; }
    // Makes path the current folder, opening the tree down to it; false when it is not under the
    // drive or not a folder.
    bool setPath(const QString &path);
    QString path() const { return m_path; }

signals:
    // The user picked a folder.
    void pathChosen(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void ensureModel();
    // Only while the list can be seen: the model reads the disk and watches what it has read.
    void releaseModel();
    void showDrive();
    void showPath();
    void currentFolderChanged(const QModelIndex &current);

    QFileSystemModel *m_model = nullptr;
    QSortFilterProxyModel *m_filter = nullptr;
    QString m_drive;
    QString m_path;
    bool m_moving = false;
};
