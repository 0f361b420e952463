#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// A control's stored design: its properties as name and value, in the order the control writes
// them. Names are matched without regard to case when read back, as stored designs hold them in
// lower case as often as not.
class PropertyBag
{
public:
    void write(const QString &name, const QVariant &value);
    // The stored value, or fallback when the bag holds no property of that name.
    QVariant read(const QString &name, const QVariant &fallback = {}) const;
    bool contains(const QString &name) const;

    QStringList names() const;
    const QList<QPair<QString, QVariant>> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }

private:
    qsizetype indexOf(const QString &name) const;

    QList<QPair<QString, QVariant>> m_entries;
};
