#pragma once

#include "platform/clock.h"

// A clock that stands still until a test moves it.
class FakeClock : public Clock
{
public:
    QDateTime now() const override { return current; }
    void advance(qint64 seconds) { current = current.addSecs(seconds); }
    QDateTime current = QDateTime(QDate(2026, 1, 1), QTime(12, 0, 0));
};
