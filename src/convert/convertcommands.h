#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class DesktopServices;
class EncoderRunner;
class OptionsStore;
class Prompts;
class SaveFolders;

// The main window's two file conversions: command10 (WAV to MP3, "Convert a Wav file to an
// Mp3") and command12 (MP3 to WAV, "Convert an Mp3 to a Wav file").
//
// Each asks for the source and the target, starts the encoder and returns at once; the user
// hears about the result when the encoder has ended: the folder question after a good
// conversion, the encoder's error otherwise.
class ConvertCommands : public QObject
{
    Q_OBJECT
public:
    // All four must outlive the commands.
    ConvertCommands(EncoderRunner *runner, OptionsStore *options, Prompts *prompts, DesktopServices *desktop,
                    QObject *parent = nullptr);

    // Where the dialogs open and what they remember; without it they open where Qt chooses.
    // Not owned.
    void setSaveFolders(SaveFolders *folders);

public slots:
    void command10();
    void command12();

private:
    struct Texts {
        QString openTitle, saveTitle, openFilter, saveFilter, made, notMade;
    };
    void convert(const Texts &texts, bool decode);
    void encoderFinished(int id, bool ok, const QString &errorLine);
    QString folderFor(const QString &extension) const;

    EncoderRunner *m_runner;
    OptionsStore *m_options;
    Prompts *m_prompts;
    DesktopServices *m_desktop;
    SaveFolders *m_folders = nullptr;
    // The open dialog starts from the file of its previous use, as the save dialog does not.
    QString m_openFileName;
    struct Pending {
        QString target, made, notMade;
    };
    QHash<int, Pending> m_pending;
};
