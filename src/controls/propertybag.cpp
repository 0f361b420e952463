/*
 * Keeps properties in a list that indexOf searches linearly with a case-insensitive compare. write
 * replaces the first matching entry in place, keeping its first spelling and position, and appends
 * a new name at the end.
 */
#include "controls/propertybag.h"

void PropertyBag::write(const QString &name, const QVariant &value)
{
    const qsizetype i = indexOf(name);
    if (i >= 0)
        m_entries[i].second = value;
    else
        m_entries.append({name, value});
}

QVariant PropertyBag::read(const QString &name, const QVariant &fallback) const
{
    const qsizetype i = indexOf(name);
    return i >= 0 ? m_entries.at(i).second : fallback;
}

bool PropertyBag::contains(const QString &name) const
{
    return indexOf(name) >= 0;
}

QStringList PropertyBag::names() const
{
    QStringList list;
    for (const auto &entry : m_entries)
        list << entry.first;
    return list;
}

qsizetype PropertyBag::indexOf(const QString &name) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
