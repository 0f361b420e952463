/*
 * Checks MciCommand::parse on its own. Accepted strings are reduced by describe to one line of the
 * fields the parser set and compared with the table. Refused strings must give the listed result
 * code and a non-empty detail, and a save must return its path exactly as written. A seeded stream
 * of random strings, built from command words, edge numbers and odd characters, must never break
 * those rules. The tables hold the strings the recorder sends, plus the case, order and blank
 * variants the parser also accepts.
 */
#include "platform/audio/mcicommand.h"

#include <QRandomGenerator>
#include <QTest>

// The parser alone: which strings the waveaudio device understands and what it reads from them.
class TestMciCommand : public QObject
{
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
    void rejects_data();
    void rejects();
    void savePathIsEverythingAfterTheAlias_data();
    void savePathIsEverythingAfterTheAlias();
    void garbageNeverCrashes();
};

namespace {

// The parsed command in one line, so that a table row can state all of it.
QString describe(const MciCommand &c)
{
    using V = MciCommand::Verb;
    // Indexed by int(c.verb), so the names must follow the order of the Verb enumerators; a verb
    // added to the enum needs its name here in the same place.
    static const char *verbs[] = {"none", "open", "close", "set", "record", "stop", "play", "status", "save"};
    // The device word is kept as written: for close all it is all, and for an open it is new.
    QStringList out{QLatin1String(verbs[int(c.verb)]), c.device};
    if (c.verb == V::Open)
        out << QStringLiteral("type=") + c.deviceType << QStringLiteral("alias=") + c.alias;
    // A number is printed only when the parser set it, so an unset field and a zero differ: play
    // capture from 0 gives from=0.
    auto number = [&out](const char *name, const std::optional<qint64> &value) {
        if (value)
            out << QLatin1String(name) + QLatin1Char('=') + QString::number(*value);
    };
    // Fields come out in this fixed order, not the command's: the order row sets channels before
    // samplespersec yet reads rate=22050 channels=1.
    number("rate", c.samplesPerSec);
    number("channels", c.channels);
    number("bits", c.bitsPerSample);
    number("align", c.alignment);
    number("bytespersec", c.bytesPerSec);
    number("from", c.from);
    if (c.timeFormat) {
        // Indexed like the time format enumerators, in the same order.
        static const char *formats[] = {"ms", "bytes", "samples"};
        out << QStringLiteral("time=") + QLatin1String(formats[int(*c.timeFormat)]);
    }
    if (c.statusItem != MciCommand::StatusItem::None) {
        // Indexed like StatusItem, starting with None.
        static const char *items[] = {"none",          "length",        "channels",
                                      "samplespersec", "bitspersample", "alignment",
                                      "bytespersec",   "mode",          "timeformat"};
        out << QStringLiteral("item=") + QLatin1String(items[int(c.statusItem)]);
    }
    if (c.verb == V::Save)
        out << QStringLiteral("path=[") + c.path + QLatin1Char(']');
    return out.join(QLatin1Char(' '));
}

} // namespace

void TestMciCommand::parses_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("parsed");

    // Every string the recorder sends.
    QTest::newRow("close all") << "close all"
                               << "close all";
    // An open reads new as its device; only the keyword values land in deviceType and alias.
    QTest::newRow("open") << "open new type waveaudio alias capture"
                          << "open new type=waveaudio alias=capture";
    QTest::newRow("format 44100/2/16")
        << "set capture samplespersec 44100 channels 2 bitspersample 16 alignment 4 bytespersec 176400"
        << "set capture rate=44100 channels=2 bits=16 align=4 bytespersec=176400";
    QTest::newRow("format 8000/1/8")
        << "set capture samplespersec 8000 channels 1 bitspersample 8 alignment 1 "
           "bytespersec 8000"
        << "set capture rate=8000 channels=1 bits=8 align=1 bytespersec=8000";
    QTest::newRow("record") << "record capture"
                            << "record capture";
    QTest::newRow("time format ms") << "set capture time format ms"
                                    << "set capture time=ms";
    QTest::newRow("time format bytes") << "set capture time format bytes"
                                       << "set capture time=bytes";
    QTest::newRow("status length") << "status capture length"
                                   << "status capture item=length";
    QTest::newRow("status channels") << "status capture channels"
                                     << "status capture item=channels";
    QTest::newRow("stop") << "stop capture"
                          << "stop capture";
    QTest::newRow("play from 0") << "play capture from 0"
                                 << "play capture from=0";
    QTest::newRow("close capture") << "close capture"
                                   << "close capture";

    // What else the device understands: keywords in any case and order, extra blanks, tabs.
    QTest::newRow("case") << "OPEN New TYPE WaveAudio ALIAS Capture"
                          << "open New type=WaveAudio alias=Capture";
    QTest::newRow("order") << "set capture channels 1 samplespersec 22050"
                           << "set capture rate=22050 channels=1";
    // Tabs and runs of blanks separate words, and blanks at either end are ignored.
    QTest::newRow("blanks") << "  record \t capture  "
                            << "record capture";
    QTest::newRow("time format milliseconds") << "set capture time format milliseconds"
                                              << "set capture time=ms";
    QTest::newRow("time format samples") << "set capture time format samples"
                                         << "set capture time=samples";
    QTest::newRow("format and time") << "set capture time format bytes channels 2"
                                     << "set capture channels=2 time=bytes";
    QTest::newRow("play") << "play capture"
                          << "play capture";
    QTest::newRow("status mode") << "status capture mode"
                                 << "status capture item=mode";
    // Two words name this item, the same pair that follows time in a set.
    QTest::newRow("status time format") << "status capture time format"
                                        << "status capture item=timeformat";
    QTest::newRow("other alias") << "record take2"
                                 << "record take2";
}

void TestMciCommand::parses()
{
    QFETCH(QString, command);
    QFETCH(QString, parsed);
    // Rows here list only strings that parse, so a refusal fails the check below with the parser's
    // own detail.
    const MciCommand c = MciCommand::parse(command);
    QVERIFY2(c.result == Mci::Ok, qPrintable(c.detail));
    QCOMPARE(describe(c), parsed);
}

void TestMciCommand::rejects_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("result");

    // Only an empty command or a first word that is no verb gives UnknownCommand; a known verb
    // followed by wrong words gives BadParameter.
    QTest::newRow("empty") << "" << int(Mci::UnknownCommand);
    QTest::newRow("blanks only") << "   " << int(Mci::UnknownCommand);
    QTest::newRow("unknown verb") << "recordd capture" << int(Mci::UnknownCommand);
    // The verb must come first.
    QTest::newRow("words swapped") << "capture record" << int(Mci::UnknownCommand);
    QTest::newRow("no device") << "record" << int(Mci::BadParameter);
    QTest::newRow("extra word") << "record capture now" << int(Mci::BadParameter);
    // all is a device only for close; record, save and an open's alias refuse it.
    QTest::newRow("all for record") << "record all" << int(Mci::BadParameter);
    QTest::newRow("close with keyword") << "close capture wait" << int(Mci::BadParameter);
    // An open accepts only new as its element, waveaudio as its type, and exactly one alias.
    QTest::newRow("open existing element") << "open capture type waveaudio alias x" << int(Mci::BadParameter);
    QTest::newRow("open other type") << "open new type cdaudio alias capture" << int(Mci::BadParameter);
    QTest::newRow("open without alias") << "open new type waveaudio" << int(Mci::BadParameter);
    QTest::newRow("open alias without value") << "open new type waveaudio alias" << int(Mci::BadParameter);
    QTest::newRow("open without type") << "open new alias capture" << int(Mci::BadParameter);
    QTest::newRow("open alias all") << "open new type waveaudio alias all" << int(Mci::BadParameter);
    QTest::newRow("open alias twice") << "open new type waveaudio alias a alias b" << int(Mci::BadParameter);
    QTest::newRow("set nothing") << "set capture" << int(Mci::BadParameter);
    QTest::newRow("set without value") << "set capture samplespersec" << int(Mci::BadParameter);
    // Numbers are plain ASCII digits, with no sign, point, exponent or other script's digit, and a
    // value beyond qint64 is refused rather than wrapped.
    QTest::newRow("negative") << "set capture samplespersec -8000" << int(Mci::BadParameter);
    QTest::newRow("plus sign") << "set capture samplespersec +8000" << int(Mci::BadParameter);
    QTest::newRow("decimal point") << "set capture samplespersec 44100.0" << int(Mci::BadParameter);
    QTest::newRow("exponent") << "set capture samplespersec 1e5" << int(Mci::BadParameter);
    QTest::newRow("overflow") << "set capture bytespersec 99999999999999999999999" << int(Mci::BadParameter);
    QTest::newRow("arabic digits") << QStringLiteral("set capture channels \u0662") << int(Mci::BadParameter);
    // A keyword given twice is refused, even with different values.
    QTest::newRow("twice") << "set capture channels 2 channels 1" << int(Mci::BadParameter);
    QTest::newRow("unknown keyword") << "set capture volume 5" << int(Mci::BadParameter);
    // time must be followed by format and then a known format name.
    QTest::newRow("time without format") << "set capture time ms" << int(Mci::BadParameter);
    QTest::newRow("time format missing") << "set capture time format" << int(Mci::BadParameter);
    QTest::newRow("time format unknown") << "set capture time format frames" << int(Mci::BadParameter);
    // A status needs exactly one known item after the device.
    QTest::newRow("status nothing") << "status capture" << int(Mci::BadParameter);
    QTest::newRow("status unknown") << "status capture size" << int(Mci::BadParameter);
    QTest::newRow("status extra") << "status capture length now" << int(Mci::BadParameter);
    QTest::newRow("play from nothing") << "play capture from" << int(Mci::BadParameter);
    // from is the only keyword play takes, and only once.
    QTest::newRow("play to") << "play capture to 5" << int(Mci::BadParameter);
    QTest::newRow("play from twice") << "play capture from 0 from 1" << int(Mci::BadParameter);
    // A save with nothing after the alias, or only the one blank, has an empty path and is
    // refused.
    QTest::newRow("save without path") << "save capture" << int(Mci::BadParameter);
    QTest::newRow("save with blank only") << "save capture " << int(Mci::BadParameter);
    QTest::newRow("save all") << "save all /tmp/a.wav" << int(Mci::BadParameter);
}

void TestMciCommand::rejects()
{
    QFETCH(QString, command);
    QFETCH(int, result);
    const MciCommand c = MciCommand::parse(command);
    QCOMPARE(c.result, result);
    // The fuzz test below holds every refusal to the same rule.
    QVERIFY2(!c.detail.isEmpty(), "a rejected command says what was wrong");
}

void TestMciCommand::savePathIsEverythingAfterTheAlias_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("path");

    QTest::newRow("plain") << "save capture /tmp/take.wav"
                           << "/tmp/take.wav";
    QTest::newRow("blanks") << "save capture /tmp/My Takes/take one.wav"
                            << "/tmp/My Takes/take one.wav";
    // Quotes are not stripped; they stay part of the path.
    QTest::newRow("quotes kept") << "save capture \"/tmp/a b.wav\""
                                 << "\"/tmp/a b.wav\"";
    QTest::newRow("non-ASCII")
        << QStringLiteral("save capture /tmp/Aufnahmen \u00e4\u00f6\u00fc/\u65e5\u672c \u2603.wav")
        << QStringLiteral("/tmp/Aufnahmen \u00e4\u00f6\u00fc/\u65e5\u672c \u2603.wav");
    // Only the single blank after the alias separates it from the path; a second blank starts the
    // path.
    QTest::newRow("leading blank") << "save capture  starts with a blank.wav"
                                   << " starts with a blank.wav";
    // Trailing blanks are kept, unlike the trimming other commands get.
    QTest::newRow("trailing blanks") << "save capture /tmp/ends with blanks.wav  "
                                     << "/tmp/ends with blanks.wav  ";
    // Words after the alias are not read as keywords.
    QTest::newRow("keywords in the name") << "save capture /tmp/record capture from 0.wav"
                                          << "/tmp/record capture from 0.wav";
    QTest::newRow("other alias") << "save take2 /tmp/x.wav"
                                 << "/tmp/x.wav";
}

void TestMciCommand::savePathIsEverythingAfterTheAlias()
{
    QFETCH(QString, command);
    QFETCH(QString, path);
    const MciCommand c = MciCommand::parse(command);
    QCOMPARE(c.result, int(Mci::Ok));
    QCOMPARE(c.verb, MciCommand::Verb::Save);
    QCOMPARE(c.path, path);
}

void TestMciCommand::garbageNeverCrashes()
{
    // Pieces of real commands, numbers at the edges, and odd characters, shaken together.
    const QStringList pieces{QStringLiteral("open"),
                             QStringLiteral("close"),
                             QStringLiteral("set"),
                             QStringLiteral("record"),
                             QStringLiteral("stop"),
                             QStringLiteral("play"),
                             QStringLiteral("status"),
                             QStringLiteral("save"),
                             QStringLiteral("capture"),
                             QStringLiteral("all"),
                             QStringLiteral("new"),
                             QStringLiteral("type"),
                             QStringLiteral("waveaudio"),
                             QStringLiteral("alias"),
                             QStringLiteral("time"),
                             QStringLiteral("format"),
                             QStringLiteral("ms"),
                             QStringLiteral("bytes"),
                             QStringLiteral("from"),
                             QStringLiteral("samplespersec"),
                             QStringLiteral("channels"),
                             QStringLiteral("bitspersample"),
                             QStringLiteral("alignment"),
                             QStringLiteral("bytespersec"),
                             QStringLiteral("length"),
                             QStringLiteral("0"),
                             QStringLiteral("-1"),
                             QStringLiteral("4294967296"),
                             QStringLiteral("999999999999"),
                             QStringLiteral("\""),
                             QStringLiteral("\t"),
                             QStringLiteral("\n"),
                             QString(QChar(0)),
                             QStringLiteral("\u00e9"),
                             QStringLiteral("\U0001F600"),
                             QString(QChar(0xD800))};
    // A fixed seed gives the same 20000 strings on every run, so a failing command repeats and is
    // printed by the check.
    QRandomGenerator random(20240601);
    for (int i = 0; i < 20000; ++i) {
        QString command;
        // Zero to eight pieces; zero gives the empty string.
        const int words = random.bounded(0, 9);
        for (int w = 0; w < words; ++w) {
            // The pieces include a NUL, a lone high surrogate and a character outside the basic
            // plane, so the parser also sees text that is not valid UTF-16.
            command += pieces.at(random.bounded(pieces.size()));
            // Three times in four a blank follows; otherwise pieces run together, as in
            // recordcapture.
            if (random.bounded(4))
                command += QLatin1Char(' ');
        }
        const MciCommand c = MciCommand::parse(command);
        // A failure must explain itself, and a success must name a verb.
        if (c.result != Mci::Ok)
            QVERIFY2(!c.detail.isEmpty(), qPrintable(command));
        else
            QVERIFY2(c.verb != MciCommand::Verb::None, qPrintable(command));
    }
}

// No GUI objects are needed, so a core application runs the tests.
QTEST_GUILESS_MAIN(TestMciCommand)
#include "tst_mcicommand.moc"
