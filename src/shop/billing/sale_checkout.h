#pragma once

#include "core/platform/print_facility.h"
#include "shop/billing/cart_state.h"
#include "shop/billing/invoice_model.h"

#include <QFuture>
#include <QString>

#include <functional>

class QObject;

// How a checkout ended. Only Printed is the plain success; RecordedNotPrinted is a sale that
// is safely in the database whose print failed. NotKnown: the shop server went away while
// committing it and has not answered since; the cart is kept.
struct CheckoutResult
{
    enum class Status { Printed, RecordedNotPrinted, NotRecorded, NotKnown };

    Status status = Status::NotRecorded;
    QString invoiceNumber; // set once the invoice was built
    QString error; // the failure's text; empty for an empty cart
    // Printed: what the print dialog came to (sent to a printer, written to a file, cancelled).
    PrintOutcome printed;

    bool succeeded() const { return status == Status::Printed; }
    bool recorded() const { return status == Status::Printed || status == Status::RecordedNotPrinted; }
};

// Takes the cart's sale from the counter to paper.
class SaleCheckout
{
public:
    virtual ~SaleCheckout() = default;

    // Never fails: the result tells what happened. Results come back on the receiver's
    // thread, and only while it exists. An empty cart ends at once, NotRecorded and no error.
    // onRecorded is called with the recorded invoice (with its id) as soon as the sale is in
    // the database, before it is printed.
    virtual QFuture<CheckoutResult> checkout(const CartState &cart, QObject *receiver,
                                             std::function<void(const Invoice &)> onRecorded = {}) = 0;
};
