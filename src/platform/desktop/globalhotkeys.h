#pragma once

#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

// Keys that reach Vorlin whichever application has the focus. Each hotkey is registered on its
// own: one that another program already holds fails alone and the others still work.
// activated() is emitted on the UI thread as the key arrives; receivers that run operations queue it.
class GlobalHotkeys : public QObject
{
    Q_OBJECT
public:
    struct Hotkey {
        int id = 0;
        QKeyCombination key;
        // A stable name for desktops that remember bindings per application ("dorecord").
        QString name;
        // What the desktop shows the user next to the key.
        QString description;
    };

    // Why the desktop's hotkey service gave none at all, where it says so.
    enum class ServiceProblem {
        None,    // no problem of the service's own (keys held by other programs, say)
        Missing, // the desktop has no such service
        Refused, // the service refused them
    };

    using QObject::QObject;

    // Registers the hotkeys; the answer says, in the same order, which of them were registered.
    // They are asked for together because some desktops confirm a whole set with the user at once.
    virtual QList<bool> registerHotkeys(const QList<Hotkey> &hotkeys) = 0;
    // Releases a registered hotkey; an id that was not registered is ignored.
    virtual void unregisterHotkey(int id) = 0;
    // After registerHotkeys: the service's problem, if it had one.
    virtual ServiceProblem serviceProblem() const { return ServiceProblem::None; }

    // The service of the desktop Vorlin runs on: key grabs on X11, the shortcuts portal elsewhere.
    static std::unique_ptr<GlobalHotkeys> forPlatform();

signals:
    void activated(int id);
};
