/*
 * Checks VersionFile's static helpers without any network: compareVersions on pairs of version
 * strings, parse on whole file texts, and installerNameProblem on candidate names. Each table row
 * states the expected outcome. compareVersions is checked in both argument orders, so its sign
 * must flip when the arguments swap. parse must return nothing and fill its error string for every
 * malformed text.
 */
#include "platform/net/versionfile.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// 64 hex digits, a well-formed SHA-256 value, so each malformed row fails only for the flaw it
// adds.
const QByteArray sha = QByteArray(64, 'a');

} // namespace

class TestVersionFile : public QObject
{
    Q_OBJECT

private slots:
    void versionsCompareByNumericParts_data();
    void versionsCompareByNumericParts();
    void readsTheThreeKeys();
    void refusesMalformedFiles_data();
    void refusesMalformedFiles();
    void installerNames_data();
    void installerNames();
};

// Missing parts count as 0. Strings that are no version at all sort below every valid one, even
// below the empty string: five parts, a sign, non-digits, or a ten-digit part.
void TestVersionFile::versionsCompareByNumericParts_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");

    QTest::newRow("equal") << u"5.0.0"_s << u"5.0.0"_s << 0;
    QTest::newRow("missing parts are 0") << u"5.0"_s << u"5.0.0"_s << 0;
    QTest::newRow("a fourth part of 0") << u"5.0.0.0"_s << u"5.0.0"_s << 0;
    QTest::newRow("patch newer") << u"5.0.1"_s << u"5.0.0"_s << 1;
    QTest::newRow("numeric, not text: 10 > 9") << u"5.10.0"_s << u"5.9.0"_s << 1;
    QTest::newRow("leading zeros are numbers") << u"5.010"_s << u"5.9"_s << 1;
    QTest::newRow("major older") << u"4.99.99"_s << u"5.0.0"_s << -1;
    QTest::newRow("extra part newer") << u"5.0.0.1"_s << u"5.0.0"_s << 1;
    QTest::newRow("garbage is older than any") << u"5.x"_s << u"0.0.1"_s << -1;
    QTest::newRow("any is newer than garbage") << u"0.1"_s << u""_s << 1;
    QTest::newRow("five parts are no version") << u"9.0.0.0.0"_s << u"5.0.0"_s << -1;
    QTest::newRow("sign is no digit") << u"+6.0"_s << u"5.0.0"_s << -1;
    QTest::newRow("ten digits are too many") << u"5.1234567890"_s << u"5.0.0"_s << -1;
}

void TestVersionFile::versionsCompareByNumericParts()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    const int result = VersionFile::compareVersions(a, b);
    // Only the sign of the result is compared, since any positive or negative value is allowed.
    QCOMPARE((result > 0) - (result < 0), sign);
    const int reverse = VersionFile::compareVersions(b, a);
    QCOMPARE((reverse > 0) - (reverse < 0), -sign);
}

void TestVersionFile::readsTheThreeKeys()
{
    // CRLF endings, a comment, a blank line, spaces around key and value, an unknown key and
    // uppercase hex must all be accepted.
    const QByteArray text = "# Vorlin version file\r\n"
                            "\r\n"
                            "  version = 5.1.0  \r\n"
                            "channel=stable\r\n" // unknown keys are for later versions
                            "installer=vorlin_5.1.0_amd64.deb\r\n"
                            "sha256=" +
                            QByteArray("00112233445566778899AABBCCDDEEFF00112233445566778899aabbccddeeff") +
                            "\r\n";
    QString error;
    const std::optional<VersionFile> file = VersionFile::parse(text, &error);
    QVERIFY2(file, qPrintable(error));
    QCOMPARE(file->version, u"5.1.0"_s);
    QCOMPARE(file->installer, u"vorlin_5.1.0_amd64.deb"_s);
    // The digest is kept as bytes, so the uppercase hex comes back in lowercase from toHex().
    QCOMPARE(file->sha256.toHex(),
             QByteArray("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"));
}

void TestVersionFile::refusesMalformedFiles_data()
{
    QTest::addColumn<QByteArray>("text");

    const QByteArray installer = "installer=vorlin.deb\n";
    const QByteArray digest = "sha256=" + sha + "\n";
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("an HTML page") << QByteArray("<html><body>Not here</body></html>\n");
    QTest::newRow("no version") << installer + digest;
    QTest::newRow("no installer") << "version=5.1\n" + digest;
    QTest::newRow("no sha256") << "version=5.1\n" + installer;
    QTest::newRow("version twice") << "version=5.1\nversion=9.9\n" + installer + digest;
    QTest::newRow("version not numeric") << "version=5.1-beta\n" + installer + digest;
    // 62 hex digits, two short of 64.
    QTest::newRow("sha256 short") << "version=5.1\n" + installer + "sha256=" + sha.left(62) + "\n";
    // 64 characters with the last one not hex.
    QTest::newRow("sha256 not hex") << "version=5.1\n" + installer + "sha256=" + sha.left(63) + "g\n";
    // 32 + 1 + 31 = 64 characters, but with a blank inside.
    QTest::newRow("sha256 with a blank inside")
        << "version=5.1\n" + installer + "sha256=" + sha.left(32) + " " + sha.left(31) + "\n";
    QTest::newRow("traversing installer") << "version=5.1\ninstaller=../vorlin.deb\n" + digest;
    // maxSize characters of comment alone push the text over the limit.
    QTest::newRow("larger than 16 KiB")
        << "version=5.1\n" + installer + digest + "#" + QByteArray(VersionFile::maxSize, 'x') + "\n";
}

void TestVersionFile::refusesMalformedFiles()
{
    QFETCH(QByteArray, text);
    QString error;
    QVERIFY(!VersionFile::parse(text, &error));
    QVERIFY(!error.isEmpty());
}

void TestVersionFile::installerNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("usable");

    QTest::newRow("Debian package") << u"vorlin_5.1.0_amd64.deb"_s << true;
    QTest::newRow("tarball") << u"vorlin-5.1.0+1~bpo.tar.xz"_s << true;
    QTest::newRow("AppImage") << u"Vorlin-5.1.0-x86_64.AppImage"_s << true;
    QTest::newRow("parent folder") << u"../vorlin.deb"_s << false;
    QTest::newRow("dot dot inside") << u"vorlin..deb"_s << false;
    QTest::newRow("just ..") << u".."_s << false;
    QTest::newRow("absolute") << u"/tmp/vorlin.deb"_s << false;
    QTest::newRow("subfolder") << u"profiles/vorlin.deb"_s << false;
    QTest::newRow("backslash") << u"..\\vorlin.deb"_s << false;
    QTest::newRow("hidden") << u".vorlin.deb"_s << false;
    QTest::newRow("percent-encoded slash") << u"..%2fvorlin.deb"_s << false;
    QTest::newRow("blank") << u"vorlin 5.deb"_s << false;
    QTest::newRow("newline") << u"vorlin\n.deb"_s << false;
    QTest::newRow("non-ASCII look-alike slash") << u"a\u2215b.deb"_s << false;
    QTest::newRow("a settings file of the program") << u"vrsettings.INI"_s << false;
    QTest::newRow("the log") << u"download.log"_s << false;
    QTest::newRow("no extension") << u"vorlin"_s << false;
    QTest::newRow("only an extension") << u".deb"_s << false;
    QTest::newRow("empty") << QString() << false;
    // 125 + 4 = 129 characters, refused for length alone.
    QTest::newRow("too long") << QString(u"v"_s.repeated(125) + u".deb"_s) << false;
}

void TestVersionFile::installerNames()
{
    QFETCH(QString, name);
    QFETCH(bool, usable);
    // An empty problem string means the name is usable.
    QCOMPARE(VersionFile::installerNameProblem(name).isEmpty(), usable);
}

QTEST_GUILESS_MAIN(TestVersionFile)
#include "tst_versionfile.moc"
