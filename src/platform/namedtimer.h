#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// A timer owned by `owner`, named for tests and debugging (tests find timers by these names and
// fire their slots directly), calling `slot` on every timeout.
template <class Owner>
QTimer *makeNamedTimer(Owner *owner, const char *name, int interval, bool singleShot, void (Owner::*slot)())
{
    auto *timer = new QTimer(owner);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(interval);
    timer->setSingleShot(singleShot);
    QObject::connect(timer, &QTimer::timeout, owner, slot);
    return timer;
}
