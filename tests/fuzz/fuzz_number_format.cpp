// Numbers as shops type them, and the amount forms of any double.
#include "core/utils/number_format.h"

#include <cmath>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString typed = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const double decimal = NumberFormat::parseDecimal(typed);
    if (!std::isfinite(decimal))
        __builtin_trap(); // a typed number is always finite
    NumberFormat::parseWhole(typed);
    double value = 0;
    if (size >= sizeof value) {
        std::memcpy(&value, data, sizeof value);
        const QString fixed = NumberFormat::fixed2(value);
        if (fixed.size() < 4 || fixed[fixed.size() - 3] != QLatin1Char('.'))
            __builtin_trap(); // always two decimals after a point
        NumberFormat::shortest(value);
        NumberFormat::whole(value);
    }
    return 0;
}
