#pragma once

#include "platform/usersettings.h"

#include <QHash>

class FakeUserSettings : public UserSettings
{
public:
    QVariant value(const QString &section, const QString &key, const QVariant &fallback) const override
    {
        return values.value(section + QLatin1Char('/') + key, fallback);
    }
    void setValue(const QString &section, const QString &key, const QVariant &value) override
    {
        values.insert(section + QLatin1Char('/') + key, value);
    }
    QHash<QString, QVariant> values;
};
