#pragma once

#include "fakes/journal.h"
#include "platform/desktop/autostart.h"

#include <QList>

// Records the autostart requests instead of touching the desktop's autostart folder.
class FakeAutostart : public Autostart
{
public:
    bool setEnabled(bool enabled) override
    {
        requests << enabled;
        if (journal)
            journal->add(QStringLiteral("autostart"), enabled ? QStringLiteral("on") : QStringLiteral("off"));
        return result;
    }

    QList<bool> requests;
    bool result = true;
    Journal *journal = nullptr;
};
