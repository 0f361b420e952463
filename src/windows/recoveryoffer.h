#pragma once

#include "platform/audio/recoverabletakes.h"

#include <QList>
#include <QObject>
#include <QString>

class DesktopServices;
class Prompts;
class RecorderHost;
class RecorderSettings;
class SaveFolders;
struct TakePaths;

// Offers back, at start, the takes an earlier Vorlin left unsaved (a crash, a kill, a logout or a
// signal that ended it while it held a take; see RecoverableTakes). For each one the user chooses:
// Save (the save dialog, then on as Save goes: the MP3 when that output is chosen, else the post-save
// window), Later (it stays for the next start) or Discard (asked once more, then deleted). A take
// that a running Vorlin records is left alone. Files in the spool folder that cannot be offered back
// (damaged, of an earlier version, not Vorlin's) are never removed: one notice lists them with their
// sizes and opens their folder on request.
class RecoveryOffer : public QObject
{
    Q_OBJECT
public:
    // The buttons of the offer, in order.
    enum Choice { Save, Later, Discard };

    // settings, host and paths are those of the recorder whose Save this follows.
    RecoveryOffer(const QString &spoolDirectory, Prompts *prompts, DesktopServices *desktop,
                  RecorderSettings *settings, RecorderHost *host, TakePaths *paths,
                  QObject *parent = nullptr);

    QString spoolDirectory() const { return m_takes.directory(); }
    // Where Save's dialog opens and what it remembers, as for the recorder's Save; without it the
    // dialog opens in the program's folder. Not owned.
    void setSaveFolders(SaveFolders *folders) { m_folders = folders; }
    // Whether a saved take's WAV file carries a LIST/INFO chunk, as the device's saves do.
    void setWavTagged(bool tagged) { m_wavTagged = tagged; }

    // "Vorlin found a recording that was not saved: started <date and time>, <length>. Save it now?"
    static QString offerText(const RecoverableTakes::Take &take);
    static QStringList buttonTexts();
    static QString discardText();
    static QString notOfferedText(const QList<RecoverableTakes::Take> &files, const QString &directory);
    // "42 s", "3 min 5 s", "1 h 0 min 7 s".
    static QString lengthText(qint64 milliseconds);

    // Makes the offer once in this run, from the event loop (so the window that asks is drawn first).
    void offerSoon();
    // Makes the offer now: every left-over take in the order they were started, then the notice.
    void offer();
    // Vorlin is ending: no further question is asked.
    void stop();
    bool hasStarted() const { return m_started; }

private:
    bool save(const RecoverableTakes::Take &take);
    void discard(const RecoverableTakes::Take &take);

    RecoverableTakes m_takes;
    Prompts *m_prompts;
    DesktopServices *m_desktop;
    RecorderSettings *m_settings;
    RecorderHost *m_host;
    TakePaths *m_paths;
    SaveFolders *m_folders = nullptr;
    bool m_wavTagged = false;
    bool m_started = false;
    bool m_stopped = false;
};
