/*
 * Stores per-user settings in an INI file in the user scope, through a QSettings opened anew for
 * each call; each write is synced at once.
 */
#include "platform/desktop/usersettings.h"

#include <QSettings>

QVariant QSettingsUserSettings::value(const QString &section, const QString &key,
                                      const QVariant &fallback) const
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("vorlin"),
                QStringLiteral("vorlin"));
    // The key is section/key, so section "Options" and key "Show Tips at Startup" is read as
    // "Options/Show Tips at Startup"; fallback is returned when it is absent.
    return s.value(section + QLatin1Char('/') + key, fallback);
}

void QSettingsUserSettings::setValue(const QString &section, const QString &key, const QVariant &value)
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("vorlin"),
                QStringLiteral("vorlin"));
    s.setValue(section + QLatin1Char('/') + key, value);
    // Writing now lets status() below report this write's failure.
    s.sync();
    // Nothing shows these settings being written; a file that cannot be is said once, not on
    // every change.
    if (s.status() != QSettings::NoError && !m_unwrittenLogged) {
        m_unwrittenLogged = true;
        qWarning("vorlin: the user settings could not be written: %s", qPrintable(s.fileName()));
    }
}
