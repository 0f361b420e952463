// What Vorlin tells the desktop about itself: its icon, and the command an autostart entry runs.
#include "platform/appinfo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestAppInfo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void autostartCommandQuotesThePath_data();
    void autostartCommandQuotesThePath();
    void autostartCommandNamesTheRunningExecutable();
    void windowIconCarriesEverySize();
};

void TestAppInfo::initTestCase()
{
    Q_INIT_RESOURCE(vorlin); // as main() does
}

void TestAppInfo::autostartCommandQuotesThePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("exec"); // as written after "Exec=" in the file

    QTest::newRow("installed") << "/usr/bin/vorlin"
                               << "/usr/bin/vorlin";
    QTest::newRow("blank") << "/home/ann/My Programs/vorlin"
                           << "\"/home/ann/My Programs/vorlin\"";
    QTest::newRow("apostrophe") << "/home/o'neil/bin/vorlin"
                                << "\"/home/o'neil/bin/vorlin\"";
    // Inside quotes $ takes a backslash, and that backslash is doubled by the string escaping.
    QTest::newRow("dollar") << "/opt/a$b/vorlin"
                            << "\"/opt/a\\\\$b/vorlin\"";
    QTest::newRow("double quote") << "/opt/say \"hi\"/vorlin"
                                  << "\"/opt/say \\\\\"hi\\\\\"/vorlin\"";
    QTest::newRow("backslash") << "/opt/back\\slash/vorlin"
                               << "\"/opt/back\\\\\\\\slash/vorlin\"";
    QTest::newRow("percent is no field code") << "/opt/100%/vorlin"
                                              << "/opt/100%%/vorlin";
}

void TestAppInfo::autostartCommandQuotesThePath()
{
    QFETCH(QString, path);
    QFETCH(QString, exec);
    QCOMPARE(AppInfo::autostartCommand(path), exec);

    // The desktop's own validator reads the entry as written.
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        QFAIL("desktop-file-validate is missing: `make test` installs it (desktop-file-utils)");
    QTemporaryDir dir;
    const QString entry = dir.filePath(QStringLiteral("vorlin.desktop"));
    QFile f(entry);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Desktop Entry]\nType=Application\nName=Vorlin\nExec=" +
            AppInfo::autostartCommand(path).toUtf8() + '\n');
    f.close();
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(validator, {entry});
    QVERIFY(validate.waitForFinished(10000));
    QVERIFY2(validate.exitCode() == 0, validate.readAll().constData());
}

void TestAppInfo::autostartCommandNamesTheRunningExecutable()
{
    // An entry that says just "vorlin" would start whatever is first on PATH at login, or nothing.
    const QString exec = AppInfo::autostartCommand();
    const QFileInfo info(exec);
    QVERIFY2(info.isAbsolute(), qPrintable(exec));
    QVERIFY2(info.isExecutable(), qPrintable(exec));
    QCOMPARE(info.canonicalFilePath(),
             QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
}

void TestAppInfo::windowIconCarriesEverySize()
{
    // The window list and the task switcher pick the size they draw; a missing one gets scaled.
    const QList<QSize> sizes = AppInfo::windowIcon().availableSizes();
    for (int s : {16, 22, 24, 32, 48, 64, 128, 256})
        QVERIFY2(sizes.contains(QSize(s, s)), qPrintable(QStringLiteral("%1 px").arg(s)));
    QCOMPARE(AppInfo::windowIcon().pixmap(QSize(16, 16)).size(), QSize(16, 16));
}

QTEST_MAIN(TestAppInfo)
#include "tst_appinfo.moc"
