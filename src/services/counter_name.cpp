/*
 * Finds and stores the counter's name; reading and writing both trim it, so a name of blanks
 * counts as none.
 */
#include "services/counter_name.h"

#include "core/platform/preferences.h"

#include <QSysInfo>

namespace {
const QString kKey = QStringLiteral("till/counterName");
const QString kFallback = QStringLiteral("Counter");
} // namespace

QString CounterName::of(const Preferences *preferences)
{
    if (!preferences)
        return kFallback;
    const QString kept = preferences->value(kKey).toString().trimmed();
    if (!kept.isEmpty())
        return kept;
    // Not stored, so the name follows the computer's if that is changed.
    const QString machine = QSysInfo::machineHostName().trimmed();
    return machine.isEmpty() ? kFallback : machine;
}

void CounterName::keep(Preferences *preferences, const QString &name)
{
    if (preferences)
        preferences->setValue(kKey, name.trimmed());
}
