#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class Session;

// What scripts, launchers and the desktop ask of a running Vorlin from outside: `vorlin --record`
// and its kin over the single-instance socket, the desktop entry's actions and D-Bus activation.
// Record and stop do what Ctrl+F3 and Ctrl+F4 do, questions included; a command is refused while a
// window of Vorlin waits for an answer, since the user is in the middle of something there.
class RemoteCommands : public QObject
{
    Q_OBJECT
public:
    struct Result {
        bool ok = false;
        // For status the status line; otherwise what happened, or why nothing did.
        QString text;
    };

    explicit RemoteCommands(Session *session, QObject *parent = nullptr);

    // record, stop, toggle, record-on-sound, show, status.
    static QStringList commands();
    // activationToken: what the launcher gave the asking start so that the window may come forward
    // on Wayland (show only).
    Result run(const QString &command, const QString &activationToken = QString());

    // One line for scripts, fields separated by tabs: state (recording, playing, stopped with a take
    // not saved, idle), elapsed time hh:mm:ss, size in MB as the panel shows it, the last file saved
    // or autosaved (empty when none).
    QString statusLine() const;

private:
    Result record();
    Result stop();
    // The window that waits for the user's answer, if any; its title.
    static QString dialogInTheWay();

    Session *m_session;
};
