/*
 * Runs the main window's two file conversions. Each command hands a Texts set to convert, which
 * asks for a source and a target through Prompts, starts EncoderRunner, and records the target and
 * messages under the runner's conversion id. When the runner later emits encoderFinished, the
 * matching Pending entry is taken out and the user is told the outcome, with an offer to open the
 * target's folder after success. SaveFolders, when set, supplies the dialogs' start folders and
 * remembers the chosen ones per extension.
 */
#include "convert/convertcommands.h"

#include "convert/encoderrunner.h"
#include "options/optionsstore.h"
#include "platform/desktop/desktopservices.h"
#include "platform/desktop/prompts.h"
#include "platform/desktop/savefilename.h"
#include "platform/desktop/savefolders.h"

#include <QFileInfo>

namespace {

QString wavFilter()
{
    return QStringLiteral("Wav Files (*.wav);;Wav Files (*.*)");
}

QString mp3Filter()
{
    return QStringLiteral("Mp3 Files (*.mp3);;mp3 Files (*.*)");
}

// The open dialog of MP3 to WAV also offers the other compressed files Vorlin makes.
QString compressedFilter()
{
    return QStringLiteral("Mp3 Files (*.mp3);;FLAC and Opus Files (*.flac *.opus);;mp3 Files (*.*)");
}

} // namespace

ConvertCommands::ConvertCommands(EncoderRunner *runner, OptionsStore *options, Prompts *prompts,
                                 DesktopServices *desktop, QObject *parent)
    : QObject(parent), m_runner(runner), m_options(options), m_prompts(prompts), m_desktop(desktop)
{
    connect(m_runner, &EncoderRunner::encoderFinished, this, &ConvertCommands::encoderFinished);
}

void ConvertCommands::setSaveFolders(SaveFolders *folders)
{
    m_folders = folders;
}

QString ConvertCommands::folderFor(const QString &extension) const
{
    // Without SaveFolders the folder is an empty string, leaving the start place to the prompts.
    return m_folders ? m_folders->folderFor(extension) : QString();
}

void ConvertCommands::command10()
{
    convert({QStringLiteral("Select a Wav to Convert"),
             QStringLiteral("Type a filename for created Mp3 and click Save"), wavFilter(), mp3Filter(),
             QStringLiteral("Your mp3 has been created:  "),
             QStringLiteral("Your mp3 could not be created:  ")},
            false);
}

void ConvertCommands::command12()
{
    convert({QStringLiteral("Select an MP3 to Convert"),
             QStringLiteral("Type a filename for created Wav and click Save"), compressedFilter(), wavFilter(),
             QStringLiteral("Your wav has been created:  "),
             QStringLiteral("Your wav could not be created:  ")},
            true);
}

void ConvertCommands::convert(const Texts &texts, bool decode)
{
    // The extension taken from each filter keys the folder remembered for that kind of file.
    const QString openKind = SaveFileName::filterExtension(texts.openFilter);
    const QString saveKind = SaveFileName::filterExtension(texts.saveFilter);
    const QString source =
        m_prompts->openFileName(texts.openTitle, texts.openFilter, folderFor(openKind), m_openFileName);
    // An empty source ends the command before anything is remembered or started.
    if (source.isEmpty())
        return;
    m_openFileName = source;
    if (m_folders)
        m_folders->remember(openKind, source);
    // The chosen name is completed against the save filter before any check. The overwrite
    // question and the encoder then both use the completed name.
    const QString target = SaveFileName::completed(
        m_prompts->saveFileName(texts.saveTitle, texts.saveFilter, folderFor(saveKind), {}),
        texts.saveFilter);
    if (target.isEmpty())
        return;
    // The encoder replaces its output without a word, so the question is asked here, of the name
    // the file will really have.
    if (QFileInfo::exists(target) &&
        !m_prompts->question(QStringLiteral("The file exists, would you like to overwrite it?"),
                             Prompts::Icon::Question, QStringLiteral("Confirmation")))
        return;
    if (m_folders)
        m_folders->remember(saveKind, target);

    // Decoding takes no preset: a preset would encode the MP3 again. A FLAC or Opus file chosen
    // here goes to its own decoder. Encoding makes an MP3 whatever format saved takes become.
    const bool started = decode ? m_runner->rundecoder(source, target)
                                : m_runner->encode(CompressedFormat::Mp3, m_options->encoderPreset(), source, target);
    if (!decode)
        m_runner->watchencoder(source, EncoderRunner::Input::ChosenFile);
    if (!started) {
        m_prompts->message(texts.notMade + target + QStringLiteral(". ") + m_runner->startError(),
                           Prompts::Icon::Warning);
        return;
    }
    // Only a successful start is recorded. lastConversionId is read right after the start, so it
    // is the id that encoderFinished will carry for this run.
    m_pending.insert(m_runner->lastConversionId(), Pending{target, texts.made, texts.notMade});
}

void ConvertCommands::encoderFinished(int id, bool ok, const QString &errorLine)
{
    // Ids with no entry belong to conversions this object did not start, and are ignored.
    const auto it = m_pending.constFind(id);
    if (it == m_pending.constEnd())
        return;
    // The entry is copied before the erase so that its texts survive. It is removed before any
    // prompt, so each id is answered only once.
    const Pending pending = *it;
    m_pending.erase(it);
    if (!ok) {
        m_prompts->message(pending.notMade + pending.target + QStringLiteral(". ") + errorLine,
                           Prompts::Icon::Warning);
        return;
    }
    // On success the question doubles as the result message. Only a yes opens the folder holding
    // the target.
    if (m_prompts->question(pending.made + pending.target +
                                QStringLiteral(". Would you like to view the file?"),
                            Prompts::Icon::Information))
        m_desktop->openFolder(QFileInfo(pending.target).absolutePath());
}
