#pragma once

#include "platform/audio/mcicommand.h"

#include <QHash>
#include <QString>

// The parsed form of the command strings a device has seen lately. The recorder polls the device
// with the same few strings every few milliseconds; parsing is a pure function of the string, so
// a string seen before gives the command parsed then, without being taken apart again. The cache
// stays small: when it is full it starts over, so that a stream of one-off strings (save paths)
// costs no more than parsing them.
class MciCommandCache
{
public:
    static constexpr qsizetype Capacity = 32;

    // The same as MciCommand::parse(text).
    MciCommand parse(const QString &text);

    qsizetype size() const { return m_parsed.size(); }

private:
    QHash<QString, MciCommand> m_parsed;
};
