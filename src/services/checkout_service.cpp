/*
 * Turns a cart into a recorded invoice and then a printed one. checkout refuses an empty or
 * wrongly paid cart, builds the invoice with invoiceFor, hands it to the database and, in a
 * callback, passes the recorded copy to the printer. Until the database confirms the sale, a
 * failure may mean there is none; afterwards the sale stands and only the paper is lacking.
 * Failures of either stage reach the caller as a status in CheckoutResult, not as an exception in
 * the future.
 */
#include "services/checkout_service.h"

#include "core/async/deliver.h"
#include "core/errors/app_error.h"
#include "core/platform/clock.h"
#include "services/counter_name.h"
#include "services/invoice_numbers.h"
#include "shop/billing/billing_repository.h"
#include "shop/billing/invoice_series.h"

#include <QDebug>

namespace {

// Logs the reason and leaves the print outcome empty; number is empty when the payment is refused
// before an invoice exists.
CheckoutResult failed(CheckoutResult::Status status, const QString &number, const QString &error)
{
    qWarning().noquote() << QStringLiteral("Checkout Error: ") + error;
    return CheckoutResult{status, number, error, {}};
}

} // namespace

CheckoutService::CheckoutService(DataService data, PrintingService printing, const Clock &clock,
                                 const Preferences *preferences)
    : _data(std::move(data))
    , _printing(std::move(printing))
    , _clock(clock)
    , _preferences(preferences)
{
}

Invoice CheckoutService::invoiceFor(const CartState &cart, qint64 nowMicros, const QString &seriesPrefix)
{
    // Whole milliseconds, rounded down, whatever the sign.
    const qint64 millis = nowMicros >= 0 ? nowMicros / 1000 : -((-nowMicros + 999) / 1000);
    Invoice invoice;
    invoice.invoiceNumber = QStringLiteral("INV-") + QString::number(millis);
    invoice.customerName = cart.customerName.isNull() ? QString(QLatin1String("")) : cart.customerName;
    invoice.customerPhone = cart.customerPhone.isNull() ? QString(QLatin1String("")) : cart.customerPhone;
    if (!cart.customerGstin.trimmed().isEmpty())
        invoice.customerGstin = cart.customerGstin.trimmed().toUpper();
    if (!cart.customerAddress.isEmpty())
        invoice.customerAddress = cart.customerAddress;
    invoice.customerState = cart.customerState;
    invoice.placeOfSupply = cart.placeOfSupply();
    invoice.billOfSupply = cart.composition;
    invoice.setFigures(cart.figures());
    invoice.payments = cart.payments();
    invoice.paymentMode = Payments::modeOf(invoice.payments);
    invoice.createdAt = QDateTime::fromMSecsSinceEpoch(millis);
    // For 1500 micros millis is 1 and 500 are left over; for -1 millis is -1 and 999 are left
    // over, so this stays within 0 to 999 and fits an int.
    invoice.createdAtMicros = int(nowMicros - millis * 1000);
    invoice.items = cart.items;
    // Without a prefix the INV- number stands. With one, the stem replaces it, and createdAt must
    // already be set because the stem depends on its date.
    if (!seriesPrefix.isEmpty()) {
        invoice.series = InvoiceSeries::stem(seriesPrefix, invoice.createdAt.date());
        invoice.invoiceNumber = invoice.series;
    }
    return invoice;
}

QFuture<CheckoutResult> CheckoutService::checkout(const CartState &cart, QObject *receiver,
                                                  std::function<void(const Invoice &)> onRecorded)
{
    if (cart.items.isEmpty())
        return QtFuture::makeReadyFuture(CheckoutResult{});
    // A bill is recorded only once it is paid exactly: nothing is kept until then.
    if (const QString why = cart.paymentProblem(); !why.isEmpty())
        return QtFuture::makeReadyFuture(failed(CheckoutResult::Status::NotRecorded, QString(), why));
    Invoice invoice = invoiceFor(cart, _clock.nowMicros(), InvoiceNumbers::prefix(_preferences));
    invoice.counter = CounterName::of(_preferences);
    const QString number = invoice.invoiceNumber;
    using Status = CheckoutResult::Status;
    // The callback holds copies and not this, so it does not need the service to be alive. It
    // returns a future itself, and unwrap at the end flattens the nested pair into one.
    return deliver(_data.recordSale(invoice), receiver,
                   [printing = _printing, number, receiver, onRecorded = std::move(onRecorded)](
                       const QFuture<RecordedSale> &done) mutable -> QFuture<CheckoutResult> {
                       RecordedSale sale;
                       try {
                           sale = done.result();
                       } catch (const SaleOutcomeUnknownError &e) {
                           // This handler has to precede the catch-all, which would report a sale
                           // that may be in the database as not recorded.
                           return QtFuture::makeReadyFuture(failed(Status::NotKnown, number, e.message()));
                       } catch (...) {
                           return QtFuture::makeReadyFuture(
                               failed(Status::NotRecorded, number, describeCurrentException()));
                       }
                       // The sale is in the database from here on, whatever the printer does,
                       // under the number it was recorded with (the next millisecond's, when
                       // another counter had just taken this one).
                       const QString recorded = sale.invoice.invoiceNumber;
                       if (onRecorded)
                           onRecorded(sale.invoice);
                       if (!sale.shop)
                           return QtFuture::makeReadyFuture(
                               failed(Status::RecordedNotPrinted, recorded, sale.shopError));
                       return deliver(printing.printInvoice(sale.invoice, *sale.shop), receiver,
                                      [recorded](const QFuture<PrintOutcome> &printed) {
                                          PrintOutcome outcome;
                                          try {
                                              outcome = printed.result();
                                          } catch (...) {
                                              // A failed print must not read as a failed sale, or
                                              // the bill might be entered twice.
                                              return failed(Status::RecordedNotPrinted, recorded,
                                                            describeCurrentException());
                                          }
                                          return CheckoutResult{Status::Printed, recorded, {}, outcome};
                                      });
                   })
        .unwrap();
}
