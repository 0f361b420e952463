#pragma once

#include <QDBusConnection>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// The fake GlobalShortcuts portal (scripts/fake-shortcuts-portal.py) on the private session bus,
// for as long as this object lives. It binds what it is asked to, except what it is told to hold
// or refuse, and fires a bound shortcut when the test activates it.
class FakePortal
{
public:
    struct Options {
        bool refuse = false; // BindShortcuts answers "refused"
        QStringList held;    // shortcut ids left unbound, as if another program held them
        // Offers the host registry and, as current portals do, gives no session to a caller that
        // has not registered an application id there.
        bool registry = false;
    };
    struct Binding {
        QString session;
        QString id;
        QString trigger;
        QString description;
    };

    explicit FakePortal(const Options &options);
    FakePortal() : FakePortal(Options()) {}
    ~FakePortal();
    FakePortal(const FakePortal &) = delete;
    FakePortal &operator=(const FakePortal &) = delete;

    // True once the portal owns its name on the bus; error() says why not.
    bool isReady() const { return m_ready; }
    QString error() const { return m_error; }

    // Fires Activated (and Deactivated) for the shortcut in every session that bound it; returns
    // how many sessions that was.
    int activate(const QString &shortcutId) const;
    QList<Binding> bindings() const;
    QStringList openSessions() const;
    // The application ids registered with the host registry.
    QStringList registered() const;

private:
    QDBusConnection m_bus;
    QProcess m_process;
    bool m_ready = false;
    QString m_error;
};
