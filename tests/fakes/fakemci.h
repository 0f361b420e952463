#pragma once

#include "fakes/journal.h"
#include "platform/audio/mcichannel.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>

// A recording device that records every command string and answers from a script.
class FakeMci : public MciChannel
{
public:
    int sendCommand(const QString &command, QString *answer = nullptr) override;
    QString errorText(int code) const override;
    void setCaptureEndedHandler(std::function<void(int result)> handler) override
    {
        captureEnded = std::move(handler);
    }
    void setPlaybackEndedHandler(std::function<void(int result)> handler) override
    {
        playbackEnded = std::move(handler);
    }
    // Counts the calls ("device: keep take for recovery" in the journal); there is never a spool to keep.
    int keepTakeForRecovery(QString *keptPath = nullptr) override
    {
        ++takesKept;
        if (journal)
            journal->add(QStringLiteral("device"), QStringLiteral("keep take for recovery"));
        if (keptPath)
            keptPath->clear();
        return 0;
    }
    int takesKept = 0;
    // A device that ends takes by itself answers true and records every end it was given as
    // (sizeBytes, lengthMs); by default it cannot, as a device that must be watched.
    bool setTakeEnd(qint64 sizeBytes, qint64 lengthMs) override
    {
        if (!endsTakes)
            return false;
        takeEnds << QPair<qint64, qint64>(sizeBytes, lengthMs);
        return true;
    }
    bool endsTakes = false;
    QList<QPair<qint64, qint64>> takeEnds;
    TakeSignal takeSignal() const override { return signal; }
    int takeRecentPeak() override
    {
        const int peak = recentPeak;
        if (!holdRecentPeak)
            recentPeak = -1;
        return peak;
    }
    // What the device measured of the take (measured false: it measures nothing, as a device that
    // cannot), and the level since the last question.
    TakeSignal signal;
    int recentPeak = -1;
    bool holdRecentPeak = true; // the input stays at recentPeak until a test changes it

    // Every sound trigger set, in order; a test calls soundHeard to say sound was heard.
    bool setSoundTrigger(const SoundTrigger &trigger) override
    {
        if (!listens && trigger.armed)
            return false;
        soundTriggers << trigger;
        return true;
    }
    void setSoundHeardHandler(std::function<void()> handler) override { soundHeard = std::move(handler); }
    bool listens = true;
    QList<SoundTrigger> soundTriggers;
    std::function<void()> soundHeard;

    // What the recorder asked to hear when a capture ends by itself; tests call it to end one.
    std::function<void(int result)> captureEnded;
    // The same for a playback that ends without "stop" (0: played to the end).
    std::function<void(int result)> playbackEnded;
    // Called with every command before it is answered (a test moves its clock there, say).
    std::function<void(const QString &command)> onCommand;

    QStringList commands;       // every command, in order
    Journal *journal = nullptr; // when set, takes every command too ("device: ...")
    // Answer of "status capture length" in bytes: "close" empties the take, a "record capture" that
    // finds it empty puts one frame in (a take that recorded holds something), and a test sets more.
    qint64 lengthBytes = 0;
    qint64 lengthMs = 0; // ... in milliseconds
    int channels = 2;
    // Result codes by command prefix ("save capture", "record capture"); 0 when not listed.
    QHash<QString, int> failures;
    QStringList savedPaths; // paths of successful "save capture"
    // When set, a successful save writes a small file at the path, like the real device.
    bool writeFiles = false;

    void clear() { commands.clear(); }
    // The commands without the status poll, to compare sequences.
    QStringList withoutPoll() const;

private:
    bool m_bytes = false;
};
