#include "platform/audio/mcicommandcache.h"

// Gives the same result as MciCommand::parse(), failed parses included, by storing each result
// under its exact text. A string seen before returns the stored copy.
MciCommand MciCommandCache::parse(const QString &text)
{
    if (const auto found = m_parsed.constFind(text); found != m_parsed.constEnd())
        return found.value();
    // When the cache is full, it empties completely rather than evicting one entry, so the size
    // goes from 32 back to 1 after the insert below.
    if (m_parsed.size() >= Capacity)
        m_parsed.clear();
    return m_parsed.insert(text, MciCommand::parse(text)).value();
}
