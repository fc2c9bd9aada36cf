#pragma once

#include "features/billing/domain/invoice_model.h"
#include "features/billing/presentation/cart_state.h"
#include "services/data_service.h"
#include "services/printing_service.h"

#include <QFuture>
#include <QString>

#include <functional>

class Clock;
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

// A sale from the cart to paper: the invoice is built at one reading of the clock, recorded
// with what its document needs in one database job, laid out on the thread pool and then
// handed to the print dialog.
class CheckoutService
{
public:
    CheckoutService(DataService data, PrintingService printing, const Clock &clock);

    // The cart's invoice at the given moment: its number and created_at come from that one
    // reading; CGST and SGST are each half the tax.
    static Invoice invoiceFor(const CartState &cart, qint64 nowMicros);

    // Never fails: the result tells what happened. Results come back on the receiver's
    // thread, and only while it exists. An empty cart ends at once, NotRecorded and no error.
    // onRecorded is called with the recorded invoice (with its id) as soon as the sale is in
    // the database, before it is printed.
    QFuture<CheckoutResult> checkout(const CartState &cart, QObject *receiver,
                                     std::function<void(const Invoice &)> onRecorded = {});

private:
    DataService _data;
    PrintingService _printing;
    const Clock &_clock;
};
