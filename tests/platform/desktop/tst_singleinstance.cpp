// One Vorlin per user: the lock and the socket that a later start finds, in a folder of the test's
// own. A later start is another thread here, as it would be another process.
#include "platform/desktop/singleinstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void laterStartAsksTheFirstToShow();
    void lockOfAnEndedVorlinIsTakenOver_data();
    void lockOfAnEndedVorlinIsTakenOver();
    void strangerOnTheSocketIsIgnored();
    void idleConnectionsCannotRunItOutOfDescriptors();
    void unusableFolderDoesNotStopTheStart();
    void nobodyAnsweringIsReported();
    void commandsAreAnsweredWhenCarriedOut_data();
    void commandsAreAnsweredWhenCarriedOut();
    void showPassesTheActivationToken();
};

namespace {

// Runs f on a thread of its own while this thread's event loop answers, as a second process would.
bool fromAnotherStart(const std::function<bool()> &f)
{
    std::atomic<int> result{-1};
    std::thread t([&] { result = f() ? 1 : 0; });
    const bool ended = QTest::qWaitFor([&] { return result.load() >= 0; }, 15000);
    // The other start gives up within its own time limit, so the join cannot hang.
    t.join();
    return ended && result.load() == 1;
}

// A lock file as QLockFile writes it, naming a process of our choosing.
void writeLock(const QString &path, qint64 pid, const QString &application)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::number(pid) + '\n' + application.toUtf8() + '\n' +
            QSysInfo::machineHostName().toUtf8() + '\n');
}

} // namespace

void TestSingleInstance::laterStartAsksTheFirstToShow()
{
    QTemporaryDir dir;
    auto first = std::make_unique<SingleInstance>(dir.path());
    QCOMPARE(first->claim(), SingleInstance::Claim::First);
    QVERIFY2(first->error().isEmpty(), qPrintable(first->error()));
    QSignalSpy shown(first.get(), &SingleInstance::showRequested);

    SingleInstance second(dir.path());
    QCOMPARE(second.claim(), SingleInstance::Claim::Another);
    QCOMPARE(second.holderProcessId(), QCoreApplication::applicationPid());
    QVERIFY(fromAnotherStart([&] { return second.askFirstToShow(10000); }));
    QCOMPARE(shown.size(), 1);

    // Once the first has ended, the next start is the first.
    first.reset();
    SingleInstance third(dir.path());
    QCOMPARE(third.claim(), SingleInstance::Claim::First);
}

void TestSingleInstance::lockOfAnEndedVorlinIsTakenOver_data()
{
    QTest::addColumn<QString>("holder");
    QTest::newRow("its process has ended") << "ended";
    QTest::newRow("its number now runs another program") << "other program";
}

void TestSingleInstance::lockOfAnEndedVorlinIsTakenOver()
{
    QFETCH(QString, holder);
    QTemporaryDir dir;
    QProcess other;
    qint64 pid = 0;
    if (holder == QLatin1String("ended")) {
        other.start(QStringLiteral("true"), QStringList());
        QVERIFY(other.waitForStarted(5000));
        pid = other.processId();
        QVERIFY(other.waitForFinished(5000));
    } else {
        other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(other.waitForStarted(5000));
        pid = other.processId();
    }
    SingleInstance probe(dir.path());
    writeLock(probe.lockPath(), pid, QCoreApplication::applicationName());
    // A socket file left behind by the crash, too.
    QFile socketFile(probe.socketPath());
    QVERIFY(socketFile.open(QIODevice::WriteOnly));
    socketFile.close();

    SingleInstance next(dir.path());
    QCOMPARE(next.claim(), SingleInstance::Claim::First);
    QVERIFY2(next.error().isEmpty(), qPrintable(next.error()));
    QCOMPARE(next.holderProcessId(), QCoreApplication::applicationPid());
    QSignalSpy shown(&next, &SingleInstance::showRequested);
    SingleInstance later(dir.path());
    QCOMPARE(later.claim(), SingleInstance::Claim::Another);
    QVERIFY(fromAnotherStart([&] { return later.askFirstToShow(10000); }));
    QCOMPARE(shown.size(), 1);
    other.kill();
    other.waitForFinished(5000);
}

void TestSingleInstance::strangerOnTheSocketIsIgnored()
{
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    const QString path = first.socketPath();
    QVERIFY(fromAnotherStart([&] {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(5000))
            return false;
        socket.write(QByteArray(200, 'x') + "show\n");
        socket.flush();
        // The first hangs up without showing anything.
        while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(5000)) {
        }
        return socket.readAll().isEmpty();
    }));
    QTest::qWait(50);
    QCOMPARE(shown.size(), 0);
}

void TestSingleInstance::idleConnectionsCannotRunItOutOfDescriptors()
{
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    const auto openDescriptors = [] { return QDir(QStringLiteral("/proc/self/fd")).count(); };
    const qsizetype before = openDescriptors();

    // A client of the same user opens many connections and says nothing on any of them.
    constexpr int Idle = 300;
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < Idle; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(first.socketPath());
        QVERIFY(idle.back()->waitForConnected(5000));
        QCoreApplication::processEvents();
    }
    const auto stillConnected = [&idle] {
        return std::count_if(idle.begin(), idle.end(), [](const std::unique_ptr<QLocalSocket> &s) {
            return s->state() == QLocalSocket::ConnectedState;
        });
    };
    // Vorlin holds no more of them than its limit: the rest were hung up on.
    QTRY_VERIFY(stillConnected() <= SingleInstance::MaxConnections);
    QVERIFY(openDescriptors() <= before + Idle + SingleInstance::MaxConnections);

    // A later start is still heard.
    QVERIFY(fromAnotherStart([&] {
        SingleInstance later(dir.path());
        return later.askFirstToShow(10000);
    }));
    QCOMPARE(shown.size(), 1);

    // And the silent ones are all hung up on in the end.
    QTRY_COMPARE_WITH_TIMEOUT(stillConnected(), qsizetype(0), 3 * SingleInstance::RequestTimeoutMs);
    idle.clear();
    QTRY_VERIFY(openDescriptors() <= before + 2);
}

void TestSingleInstance::unusableFolderDoesNotStopTheStart()
{
    QTemporaryDir dir;
    SingleInstance instance(dir.filePath(QStringLiteral("missing")));
    QCOMPARE(instance.claim(), SingleInstance::Claim::Unchecked);
    QVERIFY(instance.error().contains(QLatin1String("missing/vorlin.lock")));
}

void TestSingleInstance::nobodyAnsweringIsReported()
{
    // A lock held by a running process that does not listen: this test itself, through a lock of its own.
    QTemporaryDir dir;
    SingleInstance probe(dir.path());
    QLockFile held(probe.lockPath());
    QVERIFY(held.tryLock(0));
    SingleInstance later(dir.path());
    QCOMPARE(later.claim(), SingleInstance::Claim::Another);
    QVERIFY(!later.askFirstToShow(300));
    QVERIFY(later.error().contains(probe.socketPath()));
}

void TestSingleInstance::commandsAreAnsweredWhenCarriedOut_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("handled");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("done") << QByteArray("record\n") << "record" << QByteArray("ok recording\n");
    QTest::newRow("could not be done") << QByteArray("stop\n") << "stop" << QByteArray("error no take\nx\n");
    QTest::newRow("status") << QByteArray("status\n") << "status" << QByteArray("ok idle\t00:00:00\t0\t\n");
    QTest::newRow("not a command: hung up on") << QByteArray("reset\n") << "" << QByteArray();
    QTest::newRow("a command with more: hung up on") << QByteArray("record now\n") << "" << QByteArray();
}

void TestSingleInstance::commandsAreAnsweredWhenCarriedOut()
{
    QFETCH(QByteArray, request);
    QFETCH(QString, handled);
    QFETCH(QByteArray, answer);
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    QStringList asked;
    first.setCommandHandler([&](const QString &command) {
        asked << command;
        // A question's own event loop runs inside a command, longer than an idle connection may last.
        QTest::qWait(SingleInstance::RequestTimeoutMs + 500);
        if (command == QLatin1String("record"))
            return SingleInstance::Answer{true, QStringLiteral("recording")};
        if (command == QLatin1String("status"))
            return SingleInstance::Answer{true, QStringLiteral("idle\t00:00:00\t0\t")};
        return SingleInstance::Answer{false, QStringLiteral("no take\nx")};
    });
    const QString path = first.socketPath();
    QByteArray heard;
    QVERIFY(fromAnotherStart([&] {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(5000))
            return false;
        socket.write(request);
        socket.flush();
        while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(10000)) {
        }
        heard = socket.readAll();
        return true;
    }));
    // One line, whatever the answer's text held.
    QCOMPARE(heard, QByteArray(answer).replace("\nx", " x"));
    QCOMPARE(asked, handled.isEmpty() ? QStringList() : QStringList{handled});

    // What a later start makes of the answer.
    if (handled == QLatin1String("stop")) {
        std::optional<SingleInstance::Answer> got;
        QVERIFY(fromAnotherStart([&] {
            SingleInstance later(dir.path());
            got = later.ask(QStringLiteral("stop"));
            return got.has_value();
        }));
        QVERIFY(!got->ok);
        QCOMPARE(got->text, QStringLiteral("no take x"));
    }
}

void TestSingleInstance::showPassesTheActivationToken()
{
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    QVERIFY(fromAnotherStart([&] {
        SingleInstance later(dir.path());
        return later.askFirstToShow(10000, QStringLiteral("weston-1234_TIME5678"));
    }));
    // A token that could change the request line is not passed on; the window still comes.
    QVERIFY(fromAnotherStart([&] {
        SingleInstance later(dir.path());
        return later.askFirstToShow(10000, QStringLiteral("two words\nrecord"));
    }));
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).at(0).toString(), QStringLiteral("weston-1234_TIME5678"));
    QCOMPARE(shown.at(1).at(0).toString(), QString());
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
