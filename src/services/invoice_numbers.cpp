/*
 * Reads and writes the counter's invoice prefix under one preferences key, normalising it both
 * when it is kept and when it is read.
 */
#include "services/invoice_numbers.h"

#include "core/platform/preferences.h"
#include "shop/billing/invoice_series.h"

namespace {
const QString kKey = QStringLiteral("billing/invoiceSeries");
} // namespace

QString InvoiceNumbers::prefix(const Preferences *preferences)
{
    if (!preferences)
        return {};
    const QString kept = InvoiceSeries::normalised(preferences->value(kKey, QString()).toString());
    return InvoiceSeries::problem(kept).isEmpty() ? kept : QString();
}

bool InvoiceNumbers::decided(const Preferences *preferences)
{
    // An empty prefix that was kept still counts: the test asks for a stored value, not its text.
    return !preferences || preferences->value(kKey, QVariant()).isValid();
}

void InvoiceNumbers::keep(Preferences *preferences, const QString &prefix)
{
    if (preferences)
        preferences->setValue(kKey, InvoiceSeries::normalised(prefix));
}
