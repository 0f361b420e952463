// The XDG autostart entry that "Autorun on system boot" writes and removes.
#include "platform/appinfo.h"
#include "platform/desktop/autostart.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Each test function gets HOME pointed at a temporary folder. HOME and XDG_CONFIG_HOME are put
// back afterwards, so one test's environment cannot affect the next.
class TestAutostart : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void entryFollowsTheConfigFolder_data();
    void entryFollowsTheConfigFolder();
    void writtenWhenEnabledRemovedWhenDisabled();
    void failuresAreReportedNotThrown();

private:
    QTemporaryDir m_home;
    // These stay null when the variable was unset, which lets cleanup tell "unset" apart from "set
    // but empty".
    QByteArray m_savedConfig, m_savedHome;
};

void TestAutostart::init()
{
    m_savedConfig = qgetenv("XDG_CONFIG_HOME");
    m_savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(m_home.path()));
}

void TestAutostart::cleanup()
{
    // A variable that was unset before the test is unset again, not set to an empty value.
    for (const auto &[name, value] :
         {std::pair{"XDG_CONFIG_HOME", m_savedConfig}, std::pair{"HOME", m_savedHome}}) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
}

void TestAutostart::entryFollowsTheConfigFolder_data()
{
    QTest::addColumn<QString>("config"); // XDG_CONFIG_HOME, "<unset>" for none
    QTest::addColumn<QString>("entry");  // under $HOME
    QTest::newRow("set") << u"$HOME/conf"_s << u"$HOME/conf/autostart/vorlin.desktop"_s;
    QTest::newRow("unset") << u"<unset>"_s << u"$HOME/.config/autostart/vorlin.desktop"_s;
    // A null QString is encoded as an empty value, so the variable is set but empty.
    QTest::newRow("empty") << QString() << u"$HOME/.config/autostart/vorlin.desktop"_s;
    // A relative value is invalid and must be ignored.
    QTest::newRow("relative") << u"conf"_s << u"$HOME/.config/autostart/vorlin.desktop"_s;
}

void TestAutostart::entryFollowsTheConfigFolder()
{
    QFETCH(QString, config);
    QFETCH(QString, entry);
    // The "<unset>" marker removes the variable entirely, which differs from setting it to empty.
    if (config == u"<unset>"_s)
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.replace(u"$HOME"_s, m_home.path())));
    QCOMPARE(XdgAutostart::entryPath(), entry.replace(u"$HOME"_s, m_home.path()));
}

void TestAutostart::writtenWhenEnabledRemovedWhenDisabled()
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const QString path = config.path() + u"/autostart/vorlin.desktop"_s;
    // The space in the path checks that the Exec line quotes the program.
    XdgAutostart autostart(u"/home/ann/My Programs/vorlin"_s);

    QVERIFY(autostart.setEnabled(true));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    f.close();
    QVERIFY(text.startsWith("[Desktop Entry]\n"));
    for (const QByteArray &line : {QByteArray("Type=Application"), QByteArray("Name=Vorlin"),
                                   QByteArray("Exec=\"/home/ann/My Programs/vorlin\""),
                                   QByteArray("Icon=" + AppInfo::applicationId().toUtf8())})
        QVERIFY2(text.split('\n').contains(line), text.constData());

    // The desktop's own validator accepts it.
    const QString validator = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
    // Fails rather than skips, so a missing validator cannot let the test pass without checking.
    if (validator.isEmpty())
        QFAIL("desktop-file-validate is missing: `make test` installs it (desktop-file-utils)");
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(validator, {path});
    QVERIFY(validate.waitForFinished(10000));
    QVERIFY2(validate.exitCode() == 0, validate.readAll().constData());

    // Writing again replaces it; disabling removes it, twice as well as once.
    QVERIFY(autostart.setEnabled(true));
    QVERIFY(autostart.setEnabled(false));
    QVERIFY(!QFile::exists(path));
    // Disabling when no entry exists still reports success.
    QVERIFY(autostart.setEnabled(false));

    // Without a path of its own the entry starts this very executable.
    XdgAutostart running;
    // Writes to the same path as before, so f now reads the entry for the running executable.
    QVERIFY(running.setEnabled(true));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray exec = "\nExec=" + AppInfo::autostartCommand().toUtf8() + "\n";
    QVERIFY(f.readAll().contains(exec));
}

void TestAutostart::failuresAreReportedNotThrown()
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // A file where the autostart folder should be.
    QFile blocker(config.path() + u"/autostart"_s);
    // An ordinary file at the autostart folder's path makes creating the folder fail, so enabling
    // must return false.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    XdgAutostart autostart(u"/usr/bin/vorlin"_s);
    QVERIFY(!autostart.setEnabled(true));
    QVERIFY(autostart.setEnabled(false)); // nothing there to remove
}

QTEST_MAIN(TestAutostart)
#include "tst_autostart.moc"
