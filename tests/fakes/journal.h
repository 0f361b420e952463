#pragma once

#include <QString>
#include <QStringList>

// One ordered account of what a test's fakes were asked, across all of them, so that a test can
// check the order of effects that different services see: "device: close capture" before
// "file: write vrsettings.INI". A fake with a journal set appends to it as well as to its own list.
//
// A watched folder adds the files written in it ("file: write NAME") at the point where they were
// written: between the two calls to fakes they happened between, and in the order the file system
// saw them. Temporary files that are renamed into place count as a write of the final name.
class Journal
{
public:
    Journal();
    ~Journal();
    Journal(const Journal &) = delete;
    Journal &operator=(const Journal &) = delete;

    // `who` names the service ("device", "prompt", "desktop", "settings"), `what` the call.
    void add(const QString &who, const QString &what);
    // Watches files written directly in the folder (not in its subfolders).
    bool watchFolder(const QString &folder);

    QStringList entries() const;
    // The entries of one service, without the "who: " prefix.
    QStringList entriesOf(const QString &who) const;
    void clear();

private:
    void takeFileEvents() const;

    mutable QStringList m_entries;
    int m_inotify = -1;
};
