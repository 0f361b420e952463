// What a long unattended run leaves behind: every take is saved into the same folder, and nothing of
// the program may grow with the number of takes.
#include "app/mainwindow.h"
#include "app/session.h"
#include "automation/automation.h"
#include "core/recorder.h"
#include "fakes/mainwindowrig.h"
#include "options/directorylist.h"
#include "options/optionswindow.h"
#include "options/optionsstore.h"

#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QtTest>

namespace {

constexpr int AutosaveTab = 1;
constexpr int UnattendedTab = 7;

// An unattended run of many takes on the fake device, each take saved as a real file into the
// autosave folder of the rig.
struct Run {
    explicit Run(bool mp3) : window(rig.make())
    {
        rig.mci.writeFiles = true;
        OptionsStore *o = window->options();
        QDir().mkpath(rig.dir.filePath(QStringLiteral("autosave")));
        o->setOption(Opt::AutosaveDir, rig.dir.filePath(QStringLiteral("autosave")));
        o->setOption(Opt::Autosave, 1);
        o->setOption(Opt::AutostopBySize, 1);
        o->setOption(Opt::AutostopSizeMB, 1);
        o->setOption(Opt::OutputWav, !mp3);
        o->setOption(Opt::OutputMp3, mp3);
        o->setOption(Opt::AutoConvertMp3, mp3 ? 1 : 0);
        o->setOption(Opt::UnattendedCount, 100);
        o->setOption(Opt::Unattended, 1);
        window->recorder()->dorecord();
    }

    // Lets the take reach its autostop size: the next take starts inside, after the autosave (and,
    // with MP3, once the encoder is done and its window closed).
    void take()
    {
        rig.mci.lengthBytes = 2000000;
        window->recorder()->Timer2Tick();
        window->automation()->Timer4Tick();
        // What a take leaves to the event loop is done before anything is counted.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Every object of the program that hangs from its session or one of its windows.
    qsizetype objects() const
    {
        qsizetype n = window->findChildren<QObject *>().size();
        for (QWidget *w : QApplication::topLevelWidgets())
            n += 1 + w->findChildren<QObject *>().size();
        return n;
    }

    QFileSystemModel *directoryModel() const
    {
        return window->optionsWindow()->findChild<QFileSystemModel *>();
    }

    MainWindowRig rig;
    std::unique_ptr<Session> window;
};

} // namespace

class TestUnattendedRun : public QObject
{
    Q_OBJECT
private slots:
    void objectsDoNotGrowWithTakes_data();
    void objectsDoNotGrowWithTakes();
    void hiddenDirectoryListDoesNotFollowTheTakes_data();
    void hiddenDirectoryListDoesNotFollowTheTakes();
};

void TestUnattendedRun::objectsDoNotGrowWithTakes_data()
{
    QTest::addColumn<bool>("mp3");
    QTest::addColumn<int>("takes");
    QTest::newRow("WAV") << false << 20;
    // Each take waits for the conversion watch to close its window.
    QTest::newRow("MP3, a conversion window per take") << true << 3;
}

void TestUnattendedRun::objectsDoNotGrowWithTakes()
{
    QFETCH(bool, mp3);
    QFETCH(int, takes);
    Run run(mp3);
    // The first takes make what is made once (the Options window's model, a watch's timer).
    run.take();
    run.take();
    const qsizetype before = run.objects();
    const qint64 saved = run.window->automation()->autosaveNumber();

    for (int i = 0; i < takes; ++i)
        run.take();

    QCOMPARE(run.window->automation()->autosaveNumber(), saved + takes);
    QCOMPARE(run.window->options()->intOption(Opt::Unattended), 1);
    QCOMPARE(run.objects(), before);
}

void TestUnattendedRun::hiddenDirectoryListDoesNotFollowTheTakes_data()
{
    QTest::addColumn<bool>("closed");
    QTest::newRow("Options window closed") << true;
    QTest::newRow("another tab in front") << false;
}

// The autosave tab's folder list reads the disk through a model that keeps a record of every file
// of the folders it read and reads a watched folder again for every file that appears: kept while
// out of sight, it grew with every take saved into the autosave folder.
void TestUnattendedRun::hiddenDirectoryListDoesNotFollowTheTakes()
{
    QFETCH(bool, closed);
    Run run(false);
    OptionsWindow *options = run.window->optionsWindow();
    auto *list = options->findChild<DirectoryList *>(QStringLiteral("Dir1"));
    QVERIFY(list);

    // The user ticked the run on in the Options window, having looked at the autosave folder.
    run.window->showOptionsWindow(AutosaveTab);
    QVERIFY(QTest::qWaitForWindowExposed(options));
    QVERIFY(run.directoryModel());
    const qsizetype objects = options->findChildren<QObject *>().size();
    if (closed)
        options->close();
    else
        options->tabs()->setCurrentIndex(UnattendedTab);

    for (int i = 0; i < 5; ++i) {
        run.take();
        QVERIFY2(!run.directoryModel(), qPrintable(QStringLiteral("take %1").arg(i + 1)));
    }
    QCOMPARE(run.window->automation()->autosaveNumber(), 5);

    // Seen again, the list shows the autosave folder as before.
    run.window->showOptionsWindow(AutosaveTab);
    QVERIFY(QTest::qWaitForWindowExposed(options));
    QVERIFY(list->isVisible());
    QFileSystemModel *model = run.directoryModel();
    QVERIFY(model);
    const QString folder = run.rig.dir.filePath(QStringLiteral("autosave"));
    QCOMPARE(list->path(), folder);
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(list->model());
    QVERIFY(proxy);
    QCOMPARE(model->filePath(proxy->mapToSource(list->currentIndex())), folder);
    // Made again, not added to what was there.
    QCOMPARE(options->findChildren<QObject *>().size(), objects);
}

QTEST_MAIN(TestUnattendedRun)
#include "tst_unattendedrun.moc"
