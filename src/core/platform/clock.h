#pragma once

#include <QDateTime>

// The current local time; replaced by a fixed clock in tests.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;

    static Clock &system();
};
