#include "platform/desktop/usersettings.h"

#include <QSettings>

QVariant QSettingsUserSettings::value(const QString &section, const QString &key,
                                      const QVariant &fallback) const
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("vorlin"),
                QStringLiteral("vorlin"));
    return s.value(section + QLatin1Char('/') + key, fallback);
}

void QSettingsUserSettings::setValue(const QString &section, const QString &key, const QVariant &value)
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("vorlin"),
                QStringLiteral("vorlin"));
    s.setValue(section + QLatin1Char('/') + key, value);
    s.sync();
}
