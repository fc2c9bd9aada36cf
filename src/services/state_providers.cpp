#include "services/state_providers.h"

#include "core/platform/clock.h"
#include "core/providers/provider_container.h"
#include "services/checkout_service.h"
#include "services/data_service.h"
#include "services/printing_service.h"
#include "services/shop_events.h"

const Provider<ShopEvents> shopEventsProvider{
    "shopEventsProvider", [](ProviderContainer &) { return std::make_unique<ShopEvents>(); }, false};

const Provider<ProductsNotifier> productsProvider{
    "productsProvider", [](ProviderContainer &container) {
        auto notifier = std::make_unique<ProductsNotifier>(container.share(dataServiceProvider));
        QObject::connect(&container.read(shopEventsProvider), &ShopEvents::catalogueChanged, notifier.get(),
                         &ProductsNotifier::refreshQuietly);
        return notifier;
    }};

const Provider<ReportsNotifier> reportsProvider{
    "reportsProvider", [](ProviderContainer &container) {
        auto notifier =
            std::make_unique<ReportsNotifier>(container.share(dataServiceProvider), container.platform().clock->now());
        QObject::connect(&container.read(shopEventsProvider), &ShopEvents::saleRecorded, notifier.get(),
                         &ReportsNotifier::addSale);
        return notifier;
    }};

const Provider<CartNotifier> cartProvider{
    "cartProvider", [](ProviderContainer &container) {
        auto checkout = std::make_shared<CheckoutService>(
            container.read(dataServiceProvider), container.read(printingServiceProvider), *container.platform().clock,
            container.platform().preferences);
        // The sale shows on the pages of figures as soon as it is recorded.
        ShopEvents *events = &container.read(shopEventsProvider);
        auto recorded = [events](const Invoice &invoice) { emit events->saleRecorded(invoice); };
        // Its stock is read again with the whole catalogue.
        auto sold = [&container] { container.invalidate(productsProvider); };
        return std::make_unique<CartNotifier>(std::move(checkout), std::move(recorded), std::move(sold));
    }};
