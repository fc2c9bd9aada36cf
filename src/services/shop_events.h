#pragma once

#include "core/providers/provider.h"
#include "shop/billing/invoice_model.h"

#include <QObject>

// What happened to the shop's data, told to whoever subscribed: the services tell, the state
// holders listen. Kept for the whole run (a restore does not rebuild it). Lives on the UI
// thread.
class ShopEvents final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShopEvents)

public:
    ShopEvents() = default;

signals:
    // A sale is in the database: recorded at this counter, or heard from another one. The
    // same sale may be told twice (a counter on a shop server hears its own sales too).
    void saleRecorded(const Invoice &invoice);
    // Products changed at another counter (their stock too): the catalogue should be read
    // again, keeping what is on screen meanwhile.
    void catalogueChanged();
    // This counter's day was closed: the next sale asks for the next day's float.
    void dayClosed();
};

extern const Provider<ShopEvents> shopEventsProvider;
