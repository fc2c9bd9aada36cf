/*
 * Carries the rounding choice to two places, the stored preference and the live cart.
 */
#include "services/bill_rounding.h"

#include "core/platform/preferences.h"
#include "core/providers/provider_container.h"
#include "services/state_providers.h"

namespace {
const QString kKey = QStringLiteral("billing/roundToRupee");
} // namespace

bool BillRounding::isOn(const Preferences *preferences)
{
    return preferences && preferences->value(kKey, false).toBool();
}

void BillRounding::set(ProviderContainer &container, bool on)
{
    // Without preferences the cart still gets the choice, but isOn keeps answering off.
    if (Preferences *preferences = container.platform().preferences)
        preferences->setValue(kKey, on);
    container.read(cartProvider).setRoundToRupee(on);
}
