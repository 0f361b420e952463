#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

// Vorlin as a desktop application on the session bus: it owns its application id there and answers
// org.freedesktop.Application at the path made from it, so that a launcher can start it by D-Bus
// activation, bring it forward (Activate) and run the desktop entry's actions (ActivateAction with
// record, stop, toggle or show). A call that could not be carried out is answered with an error.
class ApplicationBus : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    // Carries out an action; the reason it could not be, or an empty text when it was.
    using ActionHandler = std::function<QString(const QString &action, const QString &activationToken)>;

    explicit ApplicationBus(const QString &applicationId,
                            const QDBusConnection &bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~ApplicationBus() override;

    // "/io/github/vorlin/Vorlin" for "io.github.vorlin.Vorlin": the path desktops call a
    // D-Bus-activatable application at, its id with the dots turned into slashes.
    static QString objectPath(const QString &applicationId);
    // The actions a call may ask for.
    void setActions(const QStringList &actions, ActionHandler handler);
    // Takes the name and serves the object; false (see error()) where there is no bus or the name
    // is someone else's.
    bool publish();
    QString error() const { return m_error; }

    // A later start: asks the Vorlin that owns the name to come forward, passing the launcher's
    // activation token. Only the Vorlin of the process holderPid is asked (the one that holds the
    // single-instance lock): the bus may be shared by more sessions than the lock's. False when it
    // does not own the name or did not answer within timeoutMs.
    static bool activateRunning(const QString &applicationId, qint64 holderPid, const QString &activationToken,
                                int timeoutMs, const QDBusConnection &bus = QDBusConnection::sessionBus());

public slots:
    Q_SCRIPTABLE void Activate(const QVariantMap &platformData);
    Q_SCRIPTABLE void Open(const QStringList &uris, const QVariantMap &platformData);
    Q_SCRIPTABLE void ActivateAction(const QString &actionName, const QVariantList &parameter,
                                     const QVariantMap &platformData);

signals:
    // Activate: the window is asked for, with the token that lets it come forward (may be empty).
    void activateRequested(const QString &activationToken);

private:
    static QString tokenOf(const QVariantMap &platformData);

    QString m_applicationId;
    QDBusConnection m_bus;
    QStringList m_actions;
    ActionHandler m_handler;
    bool m_published = false;
    QString m_error;
};
