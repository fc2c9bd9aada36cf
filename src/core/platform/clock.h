#pragma once

#include <QDateTime>

// The current local time; replaced by a fixed clock in tests.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // The same moment in microseconds since 1970-01-01 00:00 UTC, for clocks finer than
    // QDateTime's milliseconds.
    virtual qint64 nowMicros() const { return now().toMSecsSinceEpoch() * 1000; }

    static Clock &system();
};
