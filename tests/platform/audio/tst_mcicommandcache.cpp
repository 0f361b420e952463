#include "platform/audio/mcicommandcache.h"

#include <QTest>

// The device's memory of parsed command strings: whatever it has seen, it answers exactly as a fresh
// parse does, for the strings the recorder polls with and for every other kind.
class TestMciCommandCache : public QObject
{
    Q_OBJECT

private slots:
    void answersAsAFreshParse_data();
    void answersAsAFreshParse();
    void answersAsAFreshParseBeyondItsCapacity();
};

namespace {

// Every field of two parsed commands, compared; the first difference is named.
QString difference(const MciCommand &a, const MciCommand &b)
{
    auto number = [](const std::optional<qint64> &v) {
        return v ? QString::number(*v) : QStringLiteral("-");
    };
    const struct {
        const char *name;
        QString left, right;
    } fields[] = {
        {"result", QString::number(a.result), QString::number(b.result)},
        {"detail", a.detail, b.detail},
        {"verb", QString::number(int(a.verb)), QString::number(int(b.verb))},
        {"device", a.device, b.device},
        {"deviceType", a.deviceType, b.deviceType},
        {"alias", a.alias, b.alias},
        {"samplesPerSec", number(a.samplesPerSec), number(b.samplesPerSec)},
        {"channels", number(a.channels), number(b.channels)},
        {"bitsPerSample", number(a.bitsPerSample), number(b.bitsPerSample)},
        {"alignment", number(a.alignment), number(b.alignment)},
        {"bytesPerSec", number(a.bytesPerSec), number(b.bytesPerSec)},
        {"timeFormat", a.timeFormat ? QString::number(int(*a.timeFormat)) : QStringLiteral("-"),
         b.timeFormat ? QString::number(int(*b.timeFormat)) : QStringLiteral("-")},
        {"statusItem", QString::number(int(a.statusItem)), QString::number(int(b.statusItem))},
        {"from", number(a.from), number(b.from)},
        {"path", a.path, b.path},
    };
    for (const auto &f : fields) {
        if (f.left != f.right || f.left.isNull() != f.right.isNull())
            return QStringLiteral("%1: [%2] against [%3]").arg(QLatin1String(f.name), f.left, f.right);
    }
    return QString();
}

// The strings the recorder sends: its status poll, the take's commands and a few it never sends.
const char *const recorderCommands[] = {
    "set capture time format ms",
    "status capture length",
    "set capture time format bytes",
    "status capture channels",
    "close all",
    "open new type waveaudio alias capture",
    "set capture samplespersec 44100 channels 2 bitspersample 16 alignment 4 bytespersec 176400",
    "record capture",
    "stop capture",
    "play capture from 0",
    "save capture /home/user/My Takes/take 1.wav",
    "close capture",
    "status capture mode",
    "status capture time format",
    "set capture time format samples",
    "STATUS Capture LENGTH",
    "status capture",
    "status capture length extra",
    "set capture samplespersec 44100 samplespersec 8000",
    "frobnicate capture",
    "",
    "   ",
    "save capture ",
};

} // namespace

void TestMciCommandCache::answersAsAFreshParse_data()
{
    QTest::addColumn<QString>("command");
    for (const char *command : recorderCommands)
        QTest::newRow(command[0] ? command : "(empty)") << QString::fromUtf8(command);
}

void TestMciCommandCache::answersAsAFreshParse()
{
    QFETCH(QString, command);
    const MciCommand fresh = MciCommand::parse(command);
    MciCommandCache cache;
    // First sight, again, and after every other string has passed through the same cache.
    QCOMPARE(difference(cache.parse(command), fresh), QString());
    QCOMPARE(difference(cache.parse(command), fresh), QString());
    for (const char *other : recorderCommands)
        cache.parse(QString::fromUtf8(other));
    QCOMPARE(difference(cache.parse(command), fresh), QString());
    // A copy of the string (not the same text data) finds the same answer.
    const QString copy = QString(command.constData(), command.size());
    QCOMPARE(difference(cache.parse(copy), fresh), QString());
}

void TestMciCommandCache::answersAsAFreshParseBeyondItsCapacity()
{
    // The status poll's strings between many different save paths: each answer is a fresh parse's,
    // and the cache never grows past its bound.
    MciCommandCache cache;
    const QString poll[] = {
        QStringLiteral("set capture time format ms"), QStringLiteral("status capture length"),
        QStringLiteral("set capture time format bytes"), QStringLiteral("status capture channels")};
    for (int i = 0; i < 5 * int(MciCommandCache::Capacity); ++i) {
        const QString save = QStringLiteral("save capture /tmp/take %1.wav").arg(i);
        QCOMPARE(difference(cache.parse(save), MciCommand::parse(save)), QString());
        for (const QString &command : poll)
            QCOMPARE(difference(cache.parse(command), MciCommand::parse(command)), QString());
        QVERIFY(cache.size() <= MciCommandCache::Capacity);
    }
}

QTEST_GUILESS_MAIN(TestMciCommandCache)
#include "tst_mcicommandcache.moc"
