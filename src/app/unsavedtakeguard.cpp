#include "app/unsavedtakeguard.h"

#include "automation/automation.h"
#include "core/recorder.h"
#include "platform/desktop/prompts.h"

#include <QTimer>

UnsavedTakeGuard::UnsavedTakeGuard(Recorder *recorder, Automation *automation, Prompts *prompts)
    : m_recorder(recorder), m_automation(automation), m_prompts(prompts)
{
}

QString UnsavedTakeGuard::questionText()
{
    return QStringLiteral("The current recording has not been saved. Save it before exiting?");
}

bool UnsavedTakeGuard::isRecording() const
{
    return m_recorder->RecorderState() == QLatin1String("recording") && m_recorder->Timer3()->isActive();
}

bool UnsavedTakeGuard::settleBeforeExit()
{
    // A second exit while the question is open (the tray menu stays usable) waits for its answer.
    if (m_asking)
        return false;
    if (!m_recorder->hasUnsavedTake())
        return true;
    m_asking = true;
    const Prompts::Answer answer = m_prompts->questionWithCancel(questionText(), Prompts::Icon::Question);
    m_asking = false;
    // Vorlin may have ended (a signal) while the question was open; then its take was kept already.
    if (!m_recorder->hasUnsavedTake())
        return answer != Prompts::Answer::Cancel;

    switch (answer) {
    case Prompts::Answer::Cancel:
        return false;
    case Prompts::Answer::No:
        m_recorder->noteTakeStopped(QStringLiteral("exit"));
        m_recorder->closeAll();
        return true;
    case Prompts::Answer::Yes:
        break;
    }
    if (isRecording()) {
        m_automation->setTakeNumber(1);
        m_recorder->setStopReason(QStringLiteral("exit"));
        m_recorder->dostop();
    }
    // Stopping may have autosaved it.
    if (!m_recorder->hasUnsavedTake())
        return true;
    return m_recorder->dosave();
}

void UnsavedTakeGuard::keepForRecovery()
{
    if (m_recorder->hasUnsavedTake())
        m_recorder->keepTakeForRecovery();
}
