/*
 * Turns the argument list into one CommandLine action. Qt's own options are removed first, and the
 * rest goes through a QCommandLineParser built from the command table plus help and version. The
 * result is, in order of precedence, a parse error, help, version, an error for a positional
 * argument, at most one command, or Start when nothing was set. helpText builds the same parser,
 * so the help lists exactly the options that parse accepts.
 */
#include "app/commandline.h"

#include <QCommandLineParser>

namespace {

// name is the long option without dashes; description is its help line.
struct CommandOption {
    const char *name;
    const char *description;
};

// In the order the help lists them; at most one of them per start.
const CommandOption Commands[] = {
    {"record", "Start recording, as Ctrl+F3 does."},
    {"stop", "Stop recording, as Ctrl+F4 does."},
    {"toggle", "Stop when recording, otherwise start recording."},
    {"record-on-sound", "Wait for sound and record each time it starts, as Record On Sound does; --stop ends "
                        "the waiting."},
    {"show", "Bring the window to the front."},
    {"status", "Print the running Vorlin's state, elapsed time, size and file on one line, separated by "
               "tabs; exit status 3 when Vorlin is not running."},
};

// Qt's own options, which the application object takes out of the arguments later (the arguments
// are read before it exists): those that take a value, and those that do not.
const char *const QtOptionsWithValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin", "display",
                                          "style", "stylesheet", "qwindowgeometry", "qwindowtitle", "qwindowicon",
                                          "session", "name", "geometry", "title"};
const char *const QtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Index 0, the program, is always kept. One or two leading dashes are stripped. Flags must match
// the whole rest; options with a value match the part before '='. Example: "-platform xcb" drops
// both words, "--style=fusion" drops one word, and "--record" is kept.
QStringList withoutQtOptions(const QStringList &arguments)
{
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        QString name = arg;
        if (i > 0 && name.startsWith(QLatin1Char('-'))) {
            name.remove(0, name.startsWith(QLatin1String("--")) ? 2 : 1);
            const QString bare = name.section(QLatin1Char('='), 0, 0);
            bool skip = false;
            for (const char *flag : QtFlags)
                skip = skip || name == QLatin1String(flag);
            for (const char *option : QtOptionsWithValue) {
                if (bare == QLatin1String(option)) {
                    skip = true;
                    // Without '=', the next argument is the value, so it is skipped too; when the
                    // option is last, ++i passes the end and the loop stops.
                    if (!name.contains(QLatin1Char('=')))
                        ++i; // its value
                }
            }
            if (skip)
                continue;
        }
        kept << arg;
    }
    return kept;
}

void addOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "Vorlin, a desktop sound recorder. With a command, a running Vorlin carries it out (one is "
        "started first if none runs, except for --status); the exit status is 0 once it was done and 1, "
        "with the reason on standard error, when it could not be."));
    for (const CommandOption &option : Commands)
        parser.addOption(QCommandLineOption(QString::fromLatin1(option.name), QString::fromLatin1(option.description)));
    parser.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show this help and exit.")));
    parser.addOption(QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                                        QStringLiteral("Show the version and exit.")));
}

} // namespace

// Help and version are checked before commands, so "--help --record" gives Help and the command is
// ignored.
CommandLine CommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    addOptions(parser);
    CommandLine line;
    if (!parser.parse(withoutQtOptions(arguments))) {
        line.m_action = Action::Invalid;
        line.m_error = parser.errorText();
        return line;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        line.m_action = Action::Help;
        return line;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        line.m_action = Action::Version;
        return line;
    }
    if (!parser.positionalArguments().isEmpty()) {
        line.m_action = Action::Invalid;
        line.m_error = QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().constFirst());
        return line;
    }
    // The table's order decides which name comes first in the error. Example: "--show --record"
    // gives "Only one command at a time: --record and --show".
    for (const CommandOption &option : Commands) {
        const QString name = QString::fromLatin1(option.name);
        if (!parser.isSet(name))
            continue;
        if (line.m_action == Action::Command) {
            line.m_action = Action::Invalid;
            line.m_error = QStringLiteral("Only one command at a time: --%1 and --%2").arg(line.m_command, name);
            return line;
        }
        line.m_action = Action::Command;
        line.m_command = name;
    }
    return line;
}

// The parser's first line is its usage line; it is replaced by a fixed one, and mid(end) keeps the
// newline that follows.
QString CommandLine::helpText()
{
    QCommandLineParser parser;
    addOptions(parser);
    QString text = parser.helpText();
    // Without an application object the parser does not know the program's name.
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    return QStringLiteral("Usage: vorlin [--record | --stop | --toggle | --record-on-sound | --show | --status]") +
           text.mid(end);
}
