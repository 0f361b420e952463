// The take log read back, and the Recent Takes window that shows it.
#include "core/takelogreader.h"
#include "fakes/fakedesktop.h"
#include "windows/recenttakeswindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Builds one tab-separated log line of twelve fields. The start time fills both of the first two
// fields, and the byte count, format and the ninth field are fixed. That leaves each test free to
// vary only the fields the reader hands back.
QString logLine(const QString &start, const QString &reason, const QString &length, const QString &peak,
                const QString &clipped, const QString &file, const QString &mp3, const QString &note)
{
    return QStringList{start, start, reason, length, QStringLiteral("176400"), QStringLiteral("PCM 44100 Hz 16 bit 2 ch"),
                       peak, clipped, QStringLiteral("0"), file, mp3, note}
        .join(u'\t');
}

// Opens in append mode, so a second call adds lines after the existing ones. The window test
// relies on this when it adds a take after the header is already written. Each line is written as
// UTF-8 ending in '\n'. The function returns false only when the file cannot be opened.
bool writeLog(const QString &path, const QStringList &lines)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    for (const QString &line : lines)
        f.write((line + u'\n').toUtf8());
    return true;
}

} // namespace

class TestRecentTakes : public QObject
{
    Q_OBJECT

private slots:
    void readerGivesTheNewestFirst();
    void windowListsTheTakesAndWhatIsGone();
};

// Of the five lines after the header, the one with two fields and the one whose start is not a
// time are dropped. The three left are ordered by start time, latest first, not by where they sit
// in the file.
void TestRecentTakes::readerGivesTheNewestFirst()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("takes.log"));
    // A log that does not exist yet reads as an empty list, not as an error.
    QCOMPARE(TakeLogReader::read(log).size(), 0); // no log yet

    QVERIFY(writeLog(log, {TakeLogReader::headerLine(),
                           logLine("2026-12-13 10:00:00", "button", "00:01:00.0", "-3.1", "0", "/m/a.wav", "", ""),
                           // Written later (its MP3 took long) but started earlier.
                           logLine("2026-12-13 09:00:00", "autostop size", "00:10:00.0", "-0.0", "12", "/m/b.wav",
                                   "/m/b.mp3", ""),
                           QStringLiteral("cut short\tline"),
                           logLine("not a time", "button", "", "", "", "", "", ""),
                           logLine("2026-12-13 11:30:00", "hotkey", "00:00:05.2", "-inf", "0", "", "",
                                   "discarded")}));
    const QList<LoggedTake> takes = TakeLogReader::read(log);
    // Three of the five data lines survive: the line with two fields and the one with an
    // unreadable start are skipped without stopping the read.
    QCOMPARE(takes.size(), 3);
    QCOMPARE(takes[0].start, QDateTime(QDate(2026, 12, 13), QTime(11, 30)));
    QCOMPARE(takes[0].note, QStringLiteral("discarded"));
    QCOMPARE(takes[0].peakDbfs, QStringLiteral("-inf"));
    QCOMPARE(takes[1].file, QStringLiteral("/m/a.wav"));
    QCOMPARE(takes[1].reason, QStringLiteral("button"));
    QCOMPARE(takes[2].reason, QStringLiteral("autostop size"));
    QCOMPARE(takes[2].length, QStringLiteral("00:10:00.0"));
    QCOMPARE(takes[2].clippedSamples, QStringLiteral("12"));
    QCOMPARE(takes[2].mp3, QStringLiteral("/m/b.mp3"));
    // The second argument caps how many takes come back. With 2, the third take in start order is
    // left out.
    QCOMPARE(TakeLogReader::read(log, 2).size(), 2);
}

void TestRecentTakes::windowListsTheTakesAndWhatIsGone()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("takes.log"));
    const QString kept = dir.filePath(QStringLiteral("kept.wav"));
    const QString gone = dir.filePath(QStringLiteral("gone.wav"));
    // Creates an empty kept.wav so that it exists on disk. gone.wav is never created, so the
    // window has to report that row as gone.
    QFile(kept).open(QIODevice::WriteOnly);
    QVERIFY(writeLog(log, {TakeLogReader::headerLine(),
                           logLine("2026-12-13 09:00:00", "button", "00:01:00.0", "-3.1", "0", kept, "", ""),
                           logLine("2026-12-13 10:00:00", "timed", "00:02:00.0", "-0.0", "7", gone, "", ""),
                           logLine("2026-12-13 11:00:00", "hotkey", "00:00:05.2", "", "", "", "", "discarded")}));
    FakeDesktop desktop;
    // The fake desktop records each file it is asked to play and each folder it is asked to open,
    // in the lists checked below.
    RecentTakesWindow window(log, &desktop);
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("Recent Takes"));
    QTreeWidget *list = window.list();
    QCOMPARE(list->topLevelItemCount(), 3);
    // Gathers every column's text for one row, so a whole row can be compared in a single
    // QCOMPARE.
    const auto row = [&](int i) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(i)->text(c);
        return cells;
    };
    // An empty peak stays empty rather than becoming " dBFS", and a take with no file shows a
    // blank file cell.
    QCOMPARE(row(0), (QStringList{"2026-12-13 11:00:00", "00:00:05.2", "hotkey", "", "", "discarded"}));
    // A file that is missing on disk is shown with a "gone: " prefix in front of its path.
    QCOMPARE(row(1), (QStringList{"2026-12-13 10:00:00", "00:02:00.0", "timed", "-0.0 dBFS", "7", "gone: " + gone}));
    QCOMPARE(row(2), (QStringList{"2026-12-13 09:00:00", "00:01:00.0", "button", "-3.1 dBFS", "0", kept}));
    // Saves a picture of the window only when VORLIN_SCREENSHOTS names a folder that exists or can
    // be created.
    if (const QString shots = qEnvironmentVariable("VORLIN_SCREENSHOTS"); !shots.isEmpty() && QDir().mkpath(shots))
        window.grab().save(shots + QStringLiteral("/recent-takes.png"));

    auto *play = window.findChild<QPushButton *>(QStringLiteral("PlayTake"));
    auto *folder = window.findChild<QPushButton *>(QStringLiteral("OpenTakeFolder"));
    auto *copy = window.findChild<QPushButton *>(QStringLiteral("CopyTakePath"));
    QVERIFY(play && folder && copy);
    for (QPushButton *b : {play, folder, copy})
        QVERIFY(!b->accessibleName().isEmpty());
    // The newest first, selected: not saved, nothing to play or copy.
    QCOMPARE(list->currentItem(), list->topLevelItem(0));
    QVERIFY(!play->isEnabled() && !folder->isEnabled() && !copy->isEnabled());
    // Gone: its path can still be copied.
    list->setCurrentItem(list->topLevelItem(1));
    QVERIFY(!play->isEnabled() && !folder->isEnabled() && copy->isEnabled());
    copy->click();
    QCOMPARE(QApplication::clipboard()->text(), gone);
    // There: played by the desktop's player, its folder opened; Return plays too.
    list->setCurrentItem(list->topLevelItem(2));
    QVERIFY(play->isEnabled() && folder->isEnabled());
    play->click();
    folder->click();
    // Play hands the desktop the file itself, while the folder button hands it the file's folder,
    // which here is the temporary directory.
    QCOMPARE(desktop.files, QStringList{kept});
    QCOMPARE(desktop.folders, QStringList{dir.path()});
    // Activating a row, as Return does, plays it again, so kept now appears twice in the played
    // list.
    emit list->itemActivated(list->topLevelItem(2), 0);
    QCOMPARE(desktop.files, (QStringList{kept, kept}));

    // Shown again, it reads the log anew.
    window.hide();
    // Adds one line to the end of the existing log, with no header. Four rows, with this take on
    // top, show that showing the window again reads the log anew.
    QVERIFY(writeLog(log, {logLine("2026-12-13 12:00:00", "button", "00:00:01.0", "-20.0", "0", kept, "", "")}));
    window.show();
    QCOMPARE(list->topLevelItemCount(), 4);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("2026-12-13 12:00:00"));
}

QTEST_MAIN(TestRecentTakes)
#include "tst_recenttakes.moc"
