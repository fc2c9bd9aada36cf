#pragma once

#include "services/data_service.h"
#include "services/printing_service.h"
#include "shop/billing/invoice_model.h"
#include "shop/billing/sale_checkout.h"

#include <QFuture>
#include <QString>

#include <functional>

class Clock;
class Preferences;
class QObject;

// A sale from the cart to paper: the invoice is built at one reading of the clock, recorded
// with what its document needs in one database job, laid out on the thread pool and then
// handed to the print dialog.
class CheckoutService final : public SaleCheckout
{
public:
    // The counter's preferences (none: no series) say how invoices are numbered.
    CheckoutService(DataService data, PrintingService printing, const Clock &clock,
                    const Preferences *preferences = nullptr);

    // The cart's invoice at the given moment: its number and created_at come from that one
    // reading; its sums are its figures in paise, rounded to the rupee when the cart says so.
    // With a series prefix, the number is the series' next, taken when the sale is recorded
    // (until then the invoice number is the series' stem).
    static Invoice invoiceFor(const CartState &cart, qint64 nowMicros, const QString &seriesPrefix = {});

    QFuture<CheckoutResult> checkout(const CartState &cart, QObject *receiver,
                                     std::function<void(const Invoice &)> onRecorded = {}) override;

private:
    DataService _data;
    PrintingService _printing;
    const Clock &_clock;
    const Preferences *_preferences;
};
