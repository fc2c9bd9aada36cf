#include "core/platform/clock.h"

#include <chrono>

namespace {
class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 nowMicros() const override
    {
        using namespace std::chrono;
        return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    }
};
} // namespace

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}
