#include "options/directorylist.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QSortFilterProxyModel>

namespace {

bool isUnder(const QString &path, const QString &root)
{
    if (path == root)
        return true;
    return root == QLatin1String("/") ? path.startsWith(u'/') : path.startsWith(root + u'/');
}

// Keeps the folders on the way to the drive's root and everything under it, so other drives
// mounted on the same tree stay out of the list.
class DriveFilter : public QSortFilterProxyModel
{
public:
    explicit DriveFilter(QObject *parent) : QSortFilterProxyModel(parent) {}

    void setFileModel(QFileSystemModel *model)
    {
        m_model = model;
        setSourceModel(model);
    }

    void setDrive(const QString &drive)
    {
        m_drive = drive;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        if (m_drive.isEmpty() || !m_model)
            return false;
        const QString path = QDir::cleanPath(m_model->filePath(m_model->index(row, 0, parent)));
        return isUnder(path, m_drive) || isUnder(m_drive, path);
    }

private:
    QFileSystemModel *m_model = nullptr;
    QString m_drive;
};

} // namespace

DirectoryList::DirectoryList(QWidget *parent) : QTreeView(parent)
{
    header()->hide();
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void DirectoryList::ensureModel()
{
    if (!m_filter) {
        m_filter = new DriveFilter(this);
        setModel(m_filter);
        connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex &current) { currentFolderChanged(current); });
    }
    // Made when the list is shown with a drive: a file system model watches the disk from a thread
    // of its own.
    if (m_model)
        return;
    m_model = new QFileSystemModel(this);
    // Hidden folders too: the default autosave folder lies under ~/.local.
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    m_model->setReadOnly(true);
    m_model->setRootPath(QStringLiteral("/"));
    static_cast<DriveFilter *>(m_filter)->setFileModel(m_model);
    for (int column = 1; column < m_filter->columnCount(); ++column)
        hideColumn(column);
}

void DirectoryList::releaseModel()
{
    if (!m_model)
        return;
    // The model keeps a record of every file of every folder it has read, and reads a watched
    // folder again whenever a file appears in it: an autosave folder seen once would be read again
    // for every take saved into it, its records kept, for as long as Vorlin runs.
    static_cast<DriveFilter *>(m_filter)->setFileModel(nullptr);
    delete m_model;
    m_model = nullptr;
}

void DirectoryList::showDrive()
{
    ensureModel();
    m_moving = true;
    static_cast<DriveFilter *>(m_filter)->setDrive(m_drive);
    const QModelIndex rootRow = m_filter->mapFromSource(m_model->index(m_drive));
    scrollTo(rootRow);
    expand(rootRow);
    m_moving = false;
}

void DirectoryList::showPath()
{
    const QModelIndex index = m_filter->mapFromSource(m_model->index(m_path));
    if (index.isValid() && index != currentIndex()) {
        m_moving = true;
        setCurrentIndex(index);
        scrollTo(index);
        m_moving = false;
    }
}

void DirectoryList::showEvent(QShowEvent *event)
{
    QTreeView::showEvent(event);
    if (m_model || m_drive.isEmpty())
        return;
    showDrive();
    if (!m_path.isEmpty())
        showPath();
}

void DirectoryList::hideEvent(QHideEvent *event)
{
    QTreeView::hideEvent(event);
    releaseModel();
}

bool DirectoryList::setDrive(const QString &root)
{
    const QString clean = QDir::cleanPath(root);
    const QFileInfo info(clean);
    if (clean.isEmpty() || !info.isDir() || !info.isReadable())
        return false;
    if (clean == m_drive)
        return true;
    m_drive = clean;
    if (isVisible())
        showDrive();
    return true;
}

bool DirectoryList::setPath(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    if (m_drive.isEmpty() || !isUnder(clean, m_drive) || !QFileInfo(clean).isDir())
        return false;
    m_path = clean;
    if (m_model)
        showPath();
    return true;
}

void DirectoryList::currentFolderChanged(const QModelIndex &current)
{
    if (m_moving || !current.isValid())
        return;
    const QString picked = QDir::cleanPath(m_model->filePath(m_filter->mapToSource(current)));
    // The folders on the way down to the drive are shown for orientation, not for picking.
    if (picked == m_path || !isUnder(picked, m_drive))
        return;
    m_path = picked;
    emit pathChosen(picked);
}
