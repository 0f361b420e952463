/*
 * Builds the autosave folder dialog: a drive combo box over a DirectoryList, then the chosen-path
 * label and the select button. moveTo and chooseDrive move the list first and touch the combo box
 * and label only after the list accepts, so a refused drive changes nothing shown. The label holds
 * the choice itself: pathChosen writes it and selectDirectory reads it back.
 */
#include "options/autosavedirectorychooser.h"

#include "controls/chameleonbutton.h"

#include "options/directorylist.h"
#include "options/optionkey.h"
#include "options/optionsstore.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

AutosaveDirectoryChooser::AutosaveDirectoryChooser(OptionsStore *store, QWidget *parent)
    : QDialog(parent), m_store(store), m_drives(new QComboBox(this)), m_dirs(new DirectoryList(this)),
      m_path(new QLabel(this)),
      m_select(new chameleonButton(QStringLiteral("Select This Directory"), 3, 1, this))
{
    setObjectName(QStringLiteral("frmChooseDirectory"));
    setWindowTitle(QStringLiteral("Choose Autosave Directory"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_drives->setObjectName(QStringLiteral("Drive1"));
    m_drives->setToolTip(QStringLiteral("Drive"));
    m_drives->setAccessibleName(QStringLiteral("Drive"));
    m_dirs->setObjectName(QStringLiteral("Dir1"));
    m_dirs->setToolTip(QStringLiteral("Directory"));
    m_dirs->setAccessibleName(QStringLiteral("Directory"));
    m_dirs->setMinimumSize(320, 200);
    m_path->setObjectName(QStringLiteral("Label1"));
    m_path->setAccessibleName(QStringLiteral("Currently Selected Directory:"));
    m_path->setWordWrap(true);
    m_select->setObjectName(QStringLiteral("SelectButton"));
    m_select->setAccessibleName(m_select->text());
    m_select->setMinimumHeight(25);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_drives);
    layout->addWidget(m_dirs, 1);
    layout->addWidget(new QLabel(QStringLiteral("Currently Selected Directory:"), this));
    layout->addWidget(m_path);
    layout->addWidget(m_select);

    m_store->refreshDrives();
    m_drives->addItems(m_store->drives());
    // activated fires only when the user picks an entry, so the setCurrentIndex calls in moveTo
    // and chooseDrive never come back through here.
    connect(m_drives, &QComboBox::activated, this,
            [this](int index) { chooseDrive(m_drives->itemText(index)); });
    connect(m_dirs, &DirectoryList::pathChosen, m_path, &QLabel::setText);
    connect(m_select, &QAbstractButton::clicked, this, &AutosaveDirectoryChooser::selectDirectory);

    // The recordings folder is made when first used, and choosing it here is a use: shown missing,
    // the view would stand on the drive's root, and Select would make that the autosave folder.
    const QString start = m_store->defaultAutosaveDir();
    if (!start.isEmpty() && !QFileInfo::exists(start))
        QDir().mkpath(start);
    moveTo(start);
}

void AutosaveDirectoryChooser::moveTo(const QString &path)
{
    const QString drive = m_store->driveOf(path);
    if (drive.isEmpty() || !m_dirs->setDrive(drive))
        return;
    m_drives->setCurrentIndex(m_drives->findText(drive));
    // A folder the list refuses (not a directory, or not under the drive) leaves the label on the
    // drive root, which Select would then store; an accepted one shows the list's cleaned form, so
    // "/a/b/" reads "/a/b".
    if (m_dirs->setPath(path))
        m_path->setText(m_dirs->path());
    else
        m_path->setText(drive);
}

bool AutosaveDirectoryChooser::chooseDrive(const QString &drive)
{
    // A drive that cannot be used leaves the view where it was, without a word.
    if (!m_dirs->setDrive(drive)) {
        // The combo box already shows the refused pick, so it is pointed back at the drive the
        // list still stands on.
        m_drives->setCurrentIndex(m_drives->findText(m_dirs->drive()));
        return false;
    }
    m_drives->setCurrentIndex(m_drives->findText(drive));
    m_dirs->setPath(drive);
    m_path->setText(drive);
    return true;
}

QString AutosaveDirectoryChooser::drive() const
{
    return m_dirs->drive();
}

QString AutosaveDirectoryChooser::directory() const
{
    return m_path->text();
}

void AutosaveDirectoryChooser::selectDirectory()
{
    const QString path = directory();
    emit directorySelected(path);
    // Empty values are not written, yet the signal above has already sent whatever the label held,
    // empty included.
    if (!drive().isEmpty())
        m_store->setOption(Opt::AutosaveDrive, drive());
    if (!path.isEmpty())
        m_store->setOption(Opt::AutosaveDir, path);
    // With WA_DeleteOnClose set, close() schedules the dialog's deletion, so this stays the last
    // step.
    close();
}
