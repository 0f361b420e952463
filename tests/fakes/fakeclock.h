#pragma once

#include "platform/clock.h"

// A clock that stands still until a test moves it, to the millisecond: the real clock's readings
// fall anywhere inside a second, and a test that only ever moves in whole seconds from a whole
// second cannot tell a time truncated to the second from one that is not.
class FakeClock : public Clock
{
public:
    QDateTime now() const override { return current; }
    void advance(qint64 seconds) { current = current.addSecs(seconds); }
    void advanceMs(qint64 milliseconds) { current = current.addMSecs(milliseconds); }
    QDateTime current = QDateTime(QDate(2026, 1, 1), QTime(12, 0, 0));
};
