#pragma once

#include <QString>
#include <QVariant>

// The per-user settings store (section "Options", key "Show Tips at Startup").
class UserSettings
{
public:
    virtual ~UserSettings() = default;
    virtual QVariant value(const QString &section, const QString &key, const QVariant &fallback) const = 0;
    virtual void setValue(const QString &section, const QString &key, const QVariant &value) = 0;
};

// The real one: QSettings in INI format, user scope, under the application's name.
class QSettingsUserSettings : public UserSettings
{
public:
    QVariant value(const QString &section, const QString &key, const QVariant &fallback) const override;
    void setValue(const QString &section, const QString &key, const QVariant &value) override;

private:
    bool m_unwrittenLogged = false;
};
