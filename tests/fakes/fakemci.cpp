/*
 * Plays a recording device that answers command strings. sendCommand logs each command, lets the
 * test's hook react, and returns any scripted failure before touching state. Otherwise it changes
 * the simulated take: "close" empties it, "record" fills an empty one, the time format picks which
 * length status reports, and "save" keeps the path. withoutPoll gives the log minus the status
 * polling.
 */
#include "fakes/fakemci.h"

#include <QFile>

int FakeMci::sendCommand(const QString &command, QString *answer)
{
    commands << command;
    if (journal)
        journal->add(QStringLiteral("device"), command);
    // The hook runs before the failure check, so it also sees commands that are about to fail.
    if (onCommand)
        onCommand(command);
    // A failure is returned before any state change below. With overlapping prefixes, the one
    // found first in the hash's order wins.
    for (auto it = failures.cbegin(); it != failures.cend(); ++it) {
        if (command.startsWith(it.key()) && it.value() != 0)
            return it.value();
    }
    if (command.startsWith(QLatin1String("close "))) {
        lengthBytes = 0;
        lengthMs = 0;
    } else if (command == QLatin1String("record capture") && lengthBytes == 0) {
        // Only an empty take is given its four bytes, so a length a test set beforehand is kept.
        lengthBytes = 4;
    } else if (command == QLatin1String("set capture time format ms"))
        m_bytes = false;
    else if (command == QLatin1String("set capture time format bytes"))
        m_bytes = true;
    else if (command == QLatin1String("status capture length") && answer)
        *answer = QString::number(m_bytes ? lengthBytes : lengthMs);
    else if (command == QLatin1String("status capture channels") && answer)
        *answer = QString::number(channels);
    else if (command.startsWith(QLatin1String("save capture "))) {
        // 13 is the length of "save capture ", so what remains is the path.
        const QString path = command.mid(13);
        savedPaths << path;
        if (writeFiles) {
            QFile f(path);
            // A file that cannot be opened for writing fails the save with a nonzero code.
            if (!f.open(QIODevice::WriteOnly))
                return 276;
            f.write("RIFF");
        }
    }
    return 0;
}

QString FakeMci::errorText(int code) const
{
    return QStringLiteral("fake device error %1").arg(code);
}

QStringList FakeMci::withoutPoll() const
{
    QStringList out;
    for (const QString &c : commands) {
        if (c.startsWith(QLatin1String("set capture time format")) ||
            c.startsWith(QLatin1String("status capture")))
            continue;
        out << c;
    }
    return out;
}
