/*
 * Turns a command name from outside the program into a Result. run answers status first, refuses
 * everything else once the session is shut down, shows the window, rejects unknown names and
 * refuses while a modal window is open. Only then does it hand record, stop, record-on-sound or
 * toggle to the session's recorder or sound activation. record and stop call the recorder and then
 * read isRecordingTake back, so ok reports the state after the call rather than the call itself.
 */
#include "app/remotecommands.h"

#include "app/session.h"
#include "automation/soundactivation.h"
#include "core/recorder.h"

#include <QApplication>
#include <QWidget>

namespace {

// Separates the status line's fields; the same character is replaced inside the file name so that
// a script can always split the line into four fields.
const QLatin1Char Tab('\t');

} // namespace

RemoteCommands::RemoteCommands(Session *session, QObject *parent) : QObject(parent), m_session(session) {}

QStringList RemoteCommands::commands()
{
    // run checks names against this list only after status and show have been handled, so this
    // list decides what counts as unknown only for the rest.
    return {QStringLiteral("record"), QStringLiteral("stop"),   QStringLiteral("toggle"),
            QStringLiteral("record-on-sound"), QStringLiteral("show"), QStringLiteral("status")};
}

QString RemoteCommands::dialogInTheWay()
{
    // activeModalWidget is the modal window Qt has open, if any; a modal without a title still
    // gives a non-empty text, so the refusal never shows empty parentheses.
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return QString();
    const QString title = modal->windowTitle();
    return title.isEmpty() ? QStringLiteral("a message") : title;
}

RemoteCommands::Result RemoteCommands::run(const QString &command, const QString &activationToken)
{
    // Status is answered even after shutdown and while a dialog is open, so a script can poll at
    // any time.
    if (command == QLatin1String("status"))
        return {true, statusLine()};
    if (m_session->isShutDown())
        return {false, QStringLiteral("Vorlin is ending")};
    // Show comes before the dialog check, so bringing the window forward still works while a
    // question is open, which lets the user see that question.
    if (command == QLatin1String("show")) {
        m_session->showWindow(activationToken);
        return {true, QStringLiteral("shown")};
    }
    if (!commands().contains(command))
        return {false, QStringLiteral("unknown command: %1").arg(command)};
    // A key pressed while a question is open waits in line behind it; a script cannot see the
    // question, so it is told instead of having its command run into the answer.
    const QString dialog = dialogInTheWay();
    if (!dialog.isEmpty())
        return {false, QStringLiteral("a window of Vorlin waits for an answer (%1); answer it first").arg(dialog)};
    if (command == QLatin1String("record"))
        return record();
    if (command == QLatin1String("stop"))
        return stop();
    if (command == QLatin1String("record-on-sound")) {
        if (!m_session->soundActivation()->setArmed(true))
            return {false, QStringLiteral("sound activation needs the sound server, which cannot be reached")};
        return {true, QStringLiteral("waiting for sound")};
    }
    // Only toggle is left here: it stops a take that records and otherwise starts one.
    return m_session->recorder()->isRecordingTake() ? stop() : record();
}

RemoteCommands::Result RemoteCommands::record()
{
    Recorder *recorder = m_session->recorder();
    // As Ctrl+F3: no reset first, so a take that is held is recorded on, never discarded.
    recorder->dorecord();
    // Recording is checked after the call because dorecord may not start a take.
    if (recorder->isRecordingTake())
        return {true, QStringLiteral("recording")};
    // A non-zero lastResult names a device error; zero while nothing records gives the generic
    // refusal.
    const int result = recorder->lastResult();
    if (result != 0)
        return {false, QStringLiteral("recording could not be started: %1").arg(recorder->deviceErrorText(result))};
    return {false, QStringLiteral("recording did not start (see Vorlin's window)")};
}

RemoteCommands::Result RemoteCommands::stop()
{
    Recorder *recorder = m_session->recorder();
    // As Ctrl+F4, logged with a reason of its own; sound activation stops waiting too.
    m_session->stopWaitingForSound();
    recorder->setStopReason(QStringLiteral("command"));
    recorder->dostop();
    if (recorder->isRecordingTake())
        return {false, QStringLiteral("the take goes on recording")};
    return {true, QStringLiteral("stopped")};
}

QString RemoteCommands::statusLine() const
{
    const Recorder *recorder = m_session->recorder();
    // The first match wins: a take that records is "recording" even with an unsaved take, and
    // playback shows as "playing" even when a take is unsaved.
    const QString state = recorder->isRecordingTake() ? QStringLiteral("recording")
                          : recorder->isPlaying()     ? QStringLiteral("playing")
                          : recorder->hasUnsavedTake() ? QStringLiteral("stopped")
                                                       : QStringLiteral("idle");
    QString file = recorder->paths().LastSavedPath;
    // One line whatever the name holds.
    file.replace(QLatin1Char('\n'), QLatin1Char('?')).replace(Tab, QLatin1Char('?'));
    return state + Tab + recorder->elapsedText() + Tab + recorder->sizeText() + Tab + file;
}
