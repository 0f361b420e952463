#include "fakes/journal.h"

#include <QFile>
#include <QList>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

struct FileEvent {
    quint32 mask;
    QString name;
};

// The kernel names a file opened without a name (O_TMPFILE) "#" and its inode number.
bool isUnnamed(const QString &name)
{
    if (name.size() < 2 || name.at(0) != QLatin1Char('#'))
        return false;
    for (qsizetype i = 1; i < name.size(); ++i) {
        if (!name.at(i).isDigit())
            return false;
    }
    return true;
}

} // namespace

Journal::Journal()
{
    m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

Journal::~Journal()
{
    if (m_inotify >= 0)
        ::close(m_inotify);
}

void Journal::add(const QString &who, const QString &what)
{
    takeFileEvents();
    m_entries << who + QStringLiteral(": ") + what;
}

bool Journal::watchFolder(const QString &folder)
{
    if (m_inotify < 0)
        return false;
    return inotify_add_watch(m_inotify, QFile::encodeName(folder).constData(),
                             IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO) >= 0;
}

QStringList Journal::entries() const
{
    takeFileEvents();
    return m_entries;
}

QStringList Journal::entriesOf(const QString &who) const
{
    const QString prefix = who + QStringLiteral(": ");
    QStringList out;
    for (const QString &e : entries()) {
        if (e.startsWith(prefix))
            out << e.mid(prefix.size());
    }
    return out;
}

void Journal::clear()
{
    takeFileEvents();
    m_entries.clear();
}

// The kernel queues a folder's events in the order they happen, so reading them before each new
// entry puts every write between the calls it happened between.
void Journal::takeFileEvents() const
{
    if (m_inotify < 0)
        return;
    QList<FileEvent> events;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(m_inotify, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
            if (e->mask & IN_Q_OVERFLOW)
                events << FileEvent{IN_Q_OVERFLOW, {}};
            else if (!(e->mask & IN_ISDIR) && e->len > 0)
                events << FileEvent{e->mask, QFile::decodeName(e->name)};
            at += ssize_t(sizeof(inotify_event)) + e->len;
        }
    }

    // A save goes one of three ways: written under its name and closed (create, close); written
    // unnamed and linked in (create); or written under a temporary name that is then renamed over
    // it (create, close, moved from, moved to). Each becomes one write of the name it ends under.
    const auto later = [&events](qsizetype from, quint32 masks, const QString &name) {
        for (qsizetype i = from + 1; i < events.size(); ++i) {
            if ((events[i].mask & masks) && events[i].name == name)
                return true;
        }
        return false;
    };
    for (qsizetype i = 0; i < events.size(); ++i) {
        const FileEvent &e = events[i];
        bool written = false;
        if (e.mask == IN_Q_OVERFLOW)
            m_entries << QStringLiteral("file: events lost");
        else if (e.mask & IN_MOVED_TO)
            written = true;
        else if (e.mask & IN_CLOSE_WRITE)
            written = !isUnnamed(e.name) && !later(i, IN_MOVED_FROM, e.name);
        else if (e.mask & IN_CREATE)
            written = !later(i, IN_CLOSE_WRITE | IN_MOVED_FROM, e.name);
        // The take log is no file of the design's; its own tests read it.
        if (written && e.name != QLatin1String("takes.log"))
            m_entries << QStringLiteral("file: write ") + e.name;
    }
}
