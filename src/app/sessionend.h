#pragma once

#include <QObject>

class Session;
class UnixSignals;

// The ends of Vorlin that nobody is there to answer questions at: SIGTERM (a logout, a shutdown,
// `kill`), SIGINT (Ctrl+C in a terminal), the session manager's logout (commit data) and a quit
// asked by anything else. Each runs the session's shutdown without questions: a take not yet
// saved is stopped and kept for the next start, the settings are written and the device closed.
class SessionEnd : public QObject
{
    Q_OBJECT
public:
    explicit SessionEnd(Session *session, QObject *parent = nullptr);

    void end();

private:
    Session *m_session;
    UnixSignals *m_signals;
};
