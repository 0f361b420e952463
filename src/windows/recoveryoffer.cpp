/*
 * Walks the left-over takes that RecoverableTakes lists in the spool folder and asks about each
 * one through Prompts. It skips takes still in use and quietly removes takes without audio. Save
 * runs the save dialog, writes the take with RecoverableTakes::saveTo, deletes the spool copy and
 * then carries on through TakePaths and RecorderHost as the recorder's Save does; Discard asks
 * once more before deleting. Damaged takes are gathered and reported together at the end.
 * m_stopped is checked after every prompt, because a prompt can return when the program is ending,
 * and from then on nothing further is done.
 */
#include "windows/recoveryoffer.h"

#include "core/recorderhost.h"
#include "core/recordersettings.h"
#include "core/takepaths.h"
#include "platform/audio/takesidecar.h"
#include "platform/desktop/desktopservices.h"
#include "platform/desktop/prompts.h"
#include "platform/desktop/savefilename.h"
#include "platform/desktop/savefolders.h"

#include <QFileInfo>
#include <QLocale>
#include <QTimer>

namespace {

// Returns the part of a '/'-separated path before its last slash: "/home/a/take.wav" gives
// "/home/a", while "take.wav" gives "". "/take.wav" also gives "", because the slash is at index
// 0.
QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash >= 0 ? path.left(slash) : QString();
}

} // namespace

RecoveryOffer::RecoveryOffer(const QString &spoolDirectory, Prompts *prompts, DesktopServices *desktop,
                             RecorderSettings *settings, RecorderHost *host, TakePaths *paths,
                             QObject *parent)
    : QObject(parent), m_takes(spoolDirectory), m_prompts(prompts), m_desktop(desktop), m_settings(settings),
      m_host(host), m_paths(paths)
{
}

QString RecoveryOffer::lengthText(qint64 milliseconds)
{
    // Negative lengths count as zero, and adding 500 before dividing rounds to the nearest second:
    // 59 499 ms gives "59 s", but 59 500 ms gives 60 s, which is "1 min 0 s". Minutes in the hour
    // form are taken modulo 60, so 3 607 000 ms gives "1 h 0 min 7 s".
    const qint64 seconds = (qMax<qint64>(milliseconds, 0) + 500) / 1000;
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
    return QStringLiteral("%1 h %2 min %3 s").arg(seconds / 3600).arg(seconds / 60 % 60).arg(seconds % 60);
}

QString RecoveryOffer::offerText(const RecoverableTakes::Take &take)
{
    // The start time is converted to local time before formatting, so the text shows the user's
    // clock whatever time zone take.started holds.
    return QStringLiteral("Vorlin found a recording that was not saved: started %1, %2. Save it now?")
        .arg(take.started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
             lengthText(take.lengthMs));
}

QStringList RecoveryOffer::buttonTexts()
{
    return {QStringLiteral("&Save"), QStringLiteral("&Later"), QStringLiteral("&Discard")};
}

QString RecoveryOffer::discardText()
{
    return QStringLiteral("The recording will be deleted and cannot be brought back. Delete it?");
}

QString RecoveryOffer::notOfferedText(const QList<RecoverableTakes::Take> &files, const QString &directory)
{
    QString text = QStringLiteral("These files among the unsaved recordings cannot be offered back:\n");
    // A default-constructed QLocale, so sizes follow the user's locale; the traditional format
    // counts in powers of 1024 and shows one decimal here.
    const QLocale locale;
    for (const RecoverableTakes::Take &file : files) {
        text += QStringLiteral("\n") + QFileInfo(file.path).fileName() + QStringLiteral(" (") +
                locale.formattedDataSize(file.fileBytes, 1, QLocale::DataSizeTraditionalFormat) +
                QStringLiteral(")");
        // A file's problem text, when there is one, follows its size on the same line of the
        // notice.
        if (!file.problem.isEmpty())
            text += QStringLiteral(": ") + file.problem;
    }
    return text +
           QStringLiteral("\n\nVorlin leaves them as they are in %1. Open that folder now?").arg(directory);
}

void RecoveryOffer::offerSoon()
{
    // m_started is never cleared, so the offer is queued at most once per object. offer() sets it
    // too, so an offerSoon() after a direct offer() does nothing.
    if (m_started)
        return;
    m_started = true;
    // A zero-delay single shot posts the call to the event loop, so offer() runs only after the
    // current event has been handled.
    QTimer::singleShot(0, this, &RecoveryOffer::offer);
}

void RecoveryOffer::stop()
{
    m_stopped = true;
}

void RecoveryOffer::offer()
{
    m_started = true;
    QList<RecoverableTakes::Take> notOffered;
    for (const RecoverableTakes::Take &take : m_takes.list()) {
        // Checked before each take, so a stop() during one prompt ends the walk before the next
        // take is looked at.
        if (m_stopped)
            return;
        // Takes in use are neither offered nor listed in the damaged notice.
        if (take.state == RecoverableTakes::State::InUse)
            continue;
        if (take.state == RecoverableTakes::State::Damaged) {
            // Damaged takes are only collected here; they are reported in one notice after every
            // other take has been handled.
            notOffered << take;
            continue;
        }
        // A take that holds no audio has nothing to give back.
        if (take.dataBytes == 0) {
            // The result of the removal is not checked, so a take that cannot be removed is simply
            // met again at the next start.
            m_takes.discard(take.path);
            continue;
        }
        const int choice =
            m_prompts->choose(offerText(take), buttonTexts(), Save, Later, Prompts::Icon::Question);
        // A question cut short by the program's end is no answer: the take stays.
        if (m_stopped)
            return;
        // Any answer other than Save or Discard, Later included, leaves the take in the spool
        // folder for the next start.
        if (choice == Save)
            save(take);
        else if (choice == Discard)
            discard(take);
    }
    // The notice appears only when damaged files were found and the program is not ending.
    // m_stopped is checked again after the question, because the question may have returned due to
    // the ending rather than a yes.
    if (!notOffered.isEmpty() && !m_stopped &&
        m_prompts->question(notOfferedText(notOffered, m_takes.directory()), Prompts::Icon::Warning) &&
        !m_stopped)
        m_desktop->openFolder(m_takes.directory());
}

// Returns true only when the take was written to the chosen file. A cancel, a clash with the spool
// files, a refused overwrite or a failed write each return false and leave the spool copy in
// place.
bool RecoveryOffer::save(const RecoverableTakes::Take &take)
{
    const QString filter = QStringLiteral("Wav File (*.wav)");
    // With SaveFolders, the dialog starts in the folder remembered for .wav files; without it, in
    // the program's folder.
    const QString folder =
        m_folders ? m_folders->folderFor(QStringLiteral(".wav")) : m_settings->programDir();
    const QString chosen =
        SaveFileName::completed(m_prompts->saveFileName(QString(), filter, folder), filter);
    // An empty name after completion counts as a cancelled dialog.
    if (chosen.isEmpty() || m_stopped)
        return false;
    // Written over its own spool or sidecar, the take would be deleted with them.
    if (TakeSidecar::isTakeFile(take.path, chosen)) {
        m_prompts->message(QStringLiteral("The recording cannot be saved over its own unsaved copy:\n") +
                               chosen + QStringLiteral("\n\nIt is kept and offered again at the next start."),
                           Prompts::Icon::Warning);
        return false;
    }
    // There are two separate overwrite questions: one for the WAV itself and, when MP3 output is
    // on, one for the MP3 name that compressedPathFor derives from the chosen path. A no to either
    // returns before anything is written.
    if (QFileInfo::exists(chosen) &&
        !m_prompts->question(QStringLiteral("The file exists, would you like to overwrite it?"),
                             Prompts::Icon::Question, QStringLiteral("Confirmation")))
        return false;
    // The encoder would replace an MP3 of the name the take's MP3 gets without a word.
    if (m_settings->outputMp3() && QFileInfo::exists(m_host->compressedPathFor(chosen)) &&
        !m_prompts->question(QStringLiteral("The file exists, would you like to overwrite it?"),
                             Prompts::Icon::Question, QStringLiteral("Confirmation")))
        return false;

    QString error;
    // m_wavTagged is passed through to saveTo; on failure, error holds the reason that is shown to
    // the user.
    if (!m_takes.saveTo(take.path, chosen, &error, m_wavTagged)) {
        m_prompts->message(QStringLiteral("The recording could not be saved to:\n") + chosen +
                               QStringLiteral("\n\n") + error +
                               QStringLiteral("\n\nIt is kept and offered again at the next start."),
                           Prompts::Icon::Warning);
        return false;
    }
    // The saved file holds the whole take: its unsaved copy has done its work. Should it not go, the
    // worst is that it is offered once more.
    m_takes.discard(take.path);
    // The folder is remembered only after a successful write, so a failed save never changes where
    // the dialog opens next.
    if (m_folders)
        m_folders->remember(QStringLiteral(".wav"), chosen);

    // On as Save goes after the WAV file is written.
    m_paths->LastSavedPath = chosen;
    // With both outputs on, LastSavedDir and LastMp3Dir both get the chosen folder. With MP3 only,
    // LastSavedDir keeps its earlier value. Without MP3, the else branch sets LastSavedDir in any
    // case.
    if (m_settings->outputWav())
        m_paths->LastSavedDir = folderOf(chosen);
    if (m_settings->outputMp3()) {
        const QString mp3 = m_host->compressedPathFor(chosen);
        // The encoder gets the take's own start time, and is then watched by the WAV's path.
        // LastMp3Dir comes from the WAV's path, not the MP3's, and the conversion window is shown
        // instead of the WAV post-save window.
        m_host->runencoder(m_settings->encoderPreset(), chosen, mp3, take.started);
        m_paths->LastMp3Path = mp3;
        m_host->watchencoder(chosen);
        m_paths->LastMp3Dir = folderOf(chosen);
        m_host->showConversionWindow();
    } else {
        m_paths->LastSavedDir = folderOf(chosen);
        m_host->showWavPostSaveWindow();
    }
    return true;
}

void RecoveryOffer::discard(const RecoverableTakes::Take &take)
{
    // Nothing is deleted unless the second question gets a yes while the program is not ending. A
    // failed deletion is reported together with its reason.
    if (!m_prompts->question(discardText(), Prompts::Icon::Warning) || m_stopped)
        return;
    QString error;
    if (!m_takes.discard(take.path, &error))
        m_prompts->message(QStringLiteral("The recording could not be deleted.\n\n") + error,
                           Prompts::Icon::Warning);
}
