#include "services/bill_rounding.h"

#include "core/async/deliver.h"
#include "core/errors/app_error.h"
#include "core/platform/preferences.h"
#include "core/providers/provider_container.h"
#include "core/utils/shop_details.h"
#include "services/data_service.h"
#include "services/state_providers.h"

namespace {
// Where a counter kept its own choice before the shop's profile held it.
const QString kCounterKey = QStringLiteral("billing/roundToRupee");
} // namespace

bool BillRounding::follow(ProviderContainer &container, const ShopDetails &shop, QObject *context)
{
    bool on = shop.roundToRupee;
    Preferences *preferences = container.platform().preferences;
    if (preferences && preferences->value(kCounterKey, false).toBool()) {
        if (on) {
            preferences->setValue(kCounterKey, false);
        } else {
            // The counter's own choice becomes the shop's; its own is let go once the shop keeps it.
            on = true;
            deliver(container.read(dataServiceProvider).saveRoundToRupee(true), context,
                    [preferences](const QFuture<void> &done) {
                        try {
                            QFuture<void>(done).waitForFinished();
                            preferences->setValue(kCounterKey, false);
                        } catch (...) {
                            // Not kept: asked again the next time the profile is read.
                        }
                    });
        }
    }
    container.read(cartProvider).setRoundToRupee(on);
    return on;
}

void BillRounding::set(ProviderContainer &container, bool on, QObject *context,
                       std::function<void(const QString &error)> done)
{
    deliver(container.read(dataServiceProvider).saveRoundToRupee(on), context,
            [&container, on, done = std::move(done)](const QFuture<void> &saved) {
                try {
                    QFuture<void>(saved).waitForFinished();
                } catch (...) {
                    done(describeCurrentException());
                    return;
                }
                if (Preferences *preferences = container.platform().preferences)
                    preferences->setValue(kCounterKey, false);
                container.read(cartProvider).setRoundToRupee(on);
                done(QString());
            });
}
