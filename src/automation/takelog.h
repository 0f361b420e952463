#pragma once

#include "core/takerecord.h"

#include <QObject>
#include <QString>

#include <vector>

class OptionsStore;
class Recorder;

// The take log: one tab-separated line in "takes.log" for every take that stopped, in the program's
// folder and, while autosave is on, beside the autosaved files too. A new file starts with the header
// line that names the columns (see headerLine()).
//
// A line is written once the take's fate is known: saved (and its MP3 made or failed when one was
// asked for), discarded by a reset, left on disk at exit, or still unsaved when Vorlin ends. A take
// that is recorded on after a stop (Ctrl+F3 into the take held) stays one line.
class TakeLog : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *FileName = "takes.log";

    TakeLog(Recorder *recorder, OptionsStore *options, const QString &programDir, QObject *parent = nullptr);

    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }

    static QString headerLine();
    // The line of an entry (without the line end).
    static QString line(const TakeRecord &record, const QString &file, const QString &mp3,
                        const QString &note);

    // The encoder was started on input (a saved take) for output: conversion id, or a start that
    // failed with error.
    void mp3Started(const QString &input, const QString &output, int conversionId, bool started,
                    const QString &error);
    void mp3Finished(int conversionId, bool ok, const QString &errorLine);
    // At exit: every take not yet written is written as it stands.
    void flushAll();
    // Writes the saved takes whose MP3 is not awaited.
    void settle();

private:
    struct Entry {
        TakeRecord record;
        QString file;
        QString mp3;
        QString mp3Output;
        QString note;
        int mp3Id = 0;
        bool saved = false;
        bool mp3Pending = false;
        bool written = false;
    };

    void takeStopped(const TakeRecord &record);
    void takeSaved(const QString &path);
    void takeEmptied();
    void takeKept(const QString &spoolPath);
    Entry *open();
    void write(Entry &entry);
    void prune();

    Recorder *m_recorder;
    OptionsStore *m_options;
    QString m_programDir;
    bool m_enabled = true;
    std::vector<Entry> m_entries;
};
