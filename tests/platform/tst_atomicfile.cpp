/*
 * Checks that each writer that replaces a file leaves the old contents untouched when the disk is
 * full, and that a write with room enough replaces the file and leaves nothing beside it. For each
 * data row, fullDiskKeepsTheOldFile mounts a small disk of its own, writes an old file, fills the
 * disk with fill(), then calls writeWith() for the row's writer and checks the file, the reason
 * text and what is left in the folder. writeWith() sends each Writer value to its own writer. Some
 * writers pick their own file name inside the folder, so the row's name must be the one they
 * write.
 */
#include "app/mainwindowsettings.h"
#include "core/recordfile.h"
#include "fakes/smalldisk.h"
#include "options/helppage.h"
#include "options/optionsstore.h"
#include "platform/atomicfile.h"
#include "platform/audio/takesidecar.h"
#include "platform/audio/wavfile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Every file Vorlin replaces (settings, a take's description, a saved WAV, the help page) is
// replaced whole or not at all: on a full disk the old file stays as it was and the reason given
// is the disk's.
class TestAtomicFile : public QObject
{
    Q_OBJECT

    enum class Writer { Plain, RecordFile, Options, WindowSettings, WindowPosition, Sidecar, Wav, HelpPage };

    // Parent folder of every small disk. Each row mounts its disk in a subfolder named after its
    // data tag, so no two rows share a disk.
    QTemporaryDir m_dir;

    // Fills the disk to the last byte with a file of its own.
    static void fill(const QString &diskPath)
    {
        QFile filler(QDir(diskPath).filePath(QStringLiteral("filler")));
        // Unbuffered, so each write() returns what the disk took rather than what a buffer
        // accepted, and the loops below stop when the disk is really full.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        // Writes whole 4096-byte blocks while each one fits. The first short or failed write ends
        // the loop.
        while (filler.write(block) == block.size()) {
        }
        // The last partial block: byte by byte until nothing more fits.
        while (filler.write("f", 1) == 1) {
        }
    }

    // Writes with the given writer into `path`; false and the reason when the writer gives one.
    static bool writeWith(Writer writer, const QString &dir, const QString &name, int bytes, QString *error)
    {
        // Only the writers that take a file path use path. The others are given dir and choose
        // their own name inside it.
        const QString path = QDir(dir).filePath(name);
        switch (writer) {
        case Writer::Plain:
            return AtomicFile::write(path, QByteArray(bytes, 'n'), error);
        case Writer::RecordFile: {
            // The record file writer takes no error pointer and only reports false, so its row has
            // givesReason false.
            RecordFile r;
            r << RecordFile::Field::fromText(QString(bytes, QLatin1Char('n')));
            return r.write(path);
        }
        case Writer::Options: {
            // From here on the writers write into dir under their own file names, which the data
            // rows pass as name. bytes is unused for them.
            OptionsStore store(dir, nullptr);
            return store.save();
        }
        case Writer::WindowSettings:
            return MainWindowSettings().write(dir);
        case Writer::WindowPosition:
            return MainWindowSettings::writeWindowPosition(dir, 1200, 3400);
        case Writer::Sidecar: {
            TakeSidecar sidecar;
            sidecar.format = {44100, 2, 16};
            sidecar.captures = bytes;
            // captures is the row's bytes value, 7 for the take description row.
            return sidecar.write(path, error);
        }
        case Writer::Wav: {
            // The samples come from an in-memory buffer opened for reading, and the size passed is
            // the whole buffer: 64 bytes or 300000 bytes by row.
            QByteArray samples(bytes, '\x11');
            QBuffer data(&samples);
            data.open(QIODevice::ReadOnly);
            return WavFile::write(path, {44100, 2, 16}, &data, samples.size(), error);
        }
        case Writer::HelpPage:
            // A non-empty result from extract counts as success and an empty one as failure.
            return !HelpPage::extract(dir).isEmpty();
        }
        // Reached only by a Writer value outside the enum.
        return false;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("bytes");
        // givesReason is true only for the writers that fill error. The others report only false.
        QTest::addColumn<bool>("givesReason");
        // A few bytes stay in the write buffer until the commit: the case a bare commit() misses.
        QTest::newRow("few bytes") << Writer::Plain << "file.INI" << 40 << true;
        // 100000 bytes is more than a write buffer holds, so part of the data goes to the disk
        // before the commit.
        QTest::newRow("more than the buffer") << Writer::Plain << "file.INI" << 100000 << true;
        QTest::newRow("record file") << Writer::RecordFile << "record.INI" << 40 << false;
        // bytes is 0 for these writers because they take no size.
        QTest::newRow("options") << Writer::Options << OptionsStore::optionsFileName() << 0 << false;
        QTest::newRow("window settings") << Writer::WindowSettings << MainWindowSettings::fileName() << 0 << false;
        QTest::newRow("window position") << Writer::WindowPosition << MainWindowSettings::positionFileName() << 0
                                         << false;
        QTest::newRow("take description") << Writer::Sidecar << "take.json" << 7 << true;
        QTest::newRow("small wav") << Writer::Wav << "take.wav" << 64 << true;
        QTest::newRow("large wav") << Writer::Wav << "take.wav" << 300000 << true;
        // The help page lands in a subfolder, which the test creates before it writes the old
        // file.
        QTest::newRow("help page") << Writer::HelpPage << "help/index.html" << 0 << false;
    }

    void fullDiskKeepsTheOldFile()
    {
        QFETCH(Writer, writer);
        QFETCH(QString, name);
        QFETCH(int, bytes);
        QFETCH(bool, givesReason);

        // The disk holds 128 KiB, so the large wav row asks for more than the whole disk even
        // before it is filled.
        SmallDisk disk(m_dir.filePath(QStringLiteral("small-") + QString::fromLatin1(QTest::currentDataTag())),
                       128 * 1024);
        // Without a small disk to mount, the row is skipped with the disk's own reason rather than
        // failed.
        if (!disk.isMounted())
            QSKIP(qPrintable(QStringLiteral("needs a small disk of its own: ") + disk.error()));
        const QString path = QDir(disk.path()).filePath(name);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        const QByteArray old = "the old contents\r\n";
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(old), old.size());
        }
        // Fills the disk only after the old file is written, so the old file already holds its
        // space and the writer under test has none.
        fill(disk.path());

        QString error;
        // The writer must report failure. Writing the old contents back would not pass either,
        // because the disk has no room left.
        QVERIFY(!writeWith(writer, disk.path(), name, bytes, &error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
        // Only the writers that fill error are held to the disk's own message.
        if (givesReason)
            QVERIFY2(error.contains(QLatin1String("No space left on device")), qPrintable(error));
        // Nothing half-written is left beside it.
        const QStringList left = QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files);
        // At most two files are allowed here: the old file and, in the disk's top folder, the
        // filler. A temporary left by the writer would make a third.
        QVERIFY2(left.size() <= 2, qPrintable(left.join(QLatin1Char(' '))));
    }

    void roomEnoughReplacesTheFile()
    {
        // A fresh folder with room: the second write must replace the first, and the folder must
        // hold the one file only, so no temporary survives a successful write.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("file.INI"));
        QVERIFY(AtomicFile::write(path, "first"));
        QVERIFY(AtomicFile::write(path, "second"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("second"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("file.INI")});
    }
};

QTEST_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
