/*
 * Sends each end that nobody answers to one question-free shutdown: a Unix termination signal, the
 * session manager's commit-data request and the application's aboutToQuit each call end(), which
 * skips a session already shut down.
 */
#include "app/sessionend.h"

#include "app/session.h"
#include "platform/desktop/unixsignals.h"

#include <QGuiApplication>
#include <QSessionManager>

SessionEnd::SessionEnd(Session *session, QObject *parent)
    : QObject(parent), m_session(session), m_signals(new UnixSignals(this))
{
    connect(m_signals, &UnixSignals::terminationRequested, this, &SessionEnd::end);
    // Without a QGuiApplication only the Unix signals reach end().
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return;
#if QT_CONFIG(sessionmanager)
    // The session is ending: Vorlin will not be asked again before it is gone.
    connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { end(); });
#endif
    connect(app, &QCoreApplication::aboutToQuit, this, &SessionEnd::end);
}

void SessionEnd::end()
{
    if (!m_session->isShutDown())
        m_session->shutdown(false);
}
