/*
 * Keeps user settings in memory under one key made of the section and the key joined by a slash,
 * and adds each write to the journal when one is set.
 */
#pragma once

#include "fakes/journal.h"
#include "platform/desktop/usersettings.h"

#include <QHash>

class FakeUserSettings : public UserSettings
{
public:
    QVariant value(const QString &section, const QString &key, const QVariant &fallback) const override
    {
        // A key never written gives back the fallback unchanged: value("Main", "Rate", 44100)
        // before any write returns 44100.
        return values.value(section + QLatin1Char('/') + key, fallback);
    }
    void setValue(const QString &section, const QString &key, const QVariant &value) override
    {
        values.insert(section + QLatin1Char('/') + key, value);
        // The journal entry follows the insert, so by the time the journal shows a write, value()
        // already returns it.
        if (journal)
            journal->add(QStringLiteral("settings"), QStringLiteral("write ") + section + QLatin1Char('/') +
                                                         key + QLatin1Char('=') + value.toString());
    }
    QHash<QString, QVariant> values;
    Journal *journal = nullptr; // when set, takes every write too ("settings: write ...")
};
