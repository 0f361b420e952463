#pragma once

#include <QString>
#include <QStringList>

// What Vorlin was started to do, read from its arguments: start (or bring the running Vorlin
// forward), or carry out one command (record, stop, toggle, show, status), or print its help or
// version. Read before any window or display is needed, so that a script can ask a running Vorlin
// from where there is no display.
class CommandLine
{
public:
    enum class Action { Start, Command, Help, Version, Invalid };

    // Exit codes of the program, as the man page lists them.
    static constexpr int ExitOk = 0;
    static constexpr int ExitFailed = 1;
    static constexpr int ExitUsage = 2;
    static constexpr int ExitNotRunning = 3;

    // arguments: the whole command line, the program first.
    static CommandLine parse(const QStringList &arguments);

    Action action() const { return m_action; }
    // record, stop, toggle, show or status, for Action::Command.
    QString command() const { return m_command; }
    // Why the arguments could not be read, for Action::Invalid.
    QString error() const { return m_error; }
    // Whether the command is carried out by a running Vorlin only, without starting one.
    bool needsRunningVorlin() const { return m_command == QLatin1String("status"); }

    static QString helpText();

private:
    Action m_action = Action::Start;
    QString m_command;
    QString m_error;
};
