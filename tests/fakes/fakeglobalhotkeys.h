#pragma once

#include "fakes/journal.h"
#include "platform/desktop/globalhotkeys.h"

#include <QKeySequence>
#include <QList>
#include <QSet>

// Hotkeys that register as scripted and are "pressed" by the test.
class FakeGlobalHotkeys : public GlobalHotkeys
{
public:
    QList<bool> registerHotkeys(const QList<Hotkey> &hotkeys) override
    {
        QList<bool> results;
        for (const Hotkey &h : hotkeys) {
            requested << h;
            const bool ok = !refused.contains(h.id);
            if (ok)
                registered.insert(h.id);
            results << ok;
            note(QStringLiteral("register %1 %2%3")
                     .arg(h.id)
                     .arg(QKeySequence(h.key).toString(), ok ? QString() : QStringLiteral(" refused")));
        }
        return results;
    }
    void unregisterHotkey(int id) override
    {
        unregistered << id;
        registered.remove(id);
        note(QStringLiteral("release %1").arg(id));
    }

    // The key of a registered hotkey arrives, as from another application.
    void press(int id)
    {
        if (registered.contains(id))
            emit activated(id);
    }

    QSet<int> refused;       // ids whose registration fails (held by another program)
    QList<Hotkey> requested; // every registration asked for, in order
    QSet<int> registered;
    QList<int> unregistered;
    Journal *journal = nullptr; // when set, takes every call too ("hotkeys: register 0 Ctrl+F3")

private:
    void note(const QString &what)
    {
        if (journal)
            journal->add(QStringLiteral("hotkeys"), what);
    }
};
