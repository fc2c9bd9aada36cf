#pragma once

#include "core/database/row.h"
#include "shop/billing/invoice_figures.h"
#include "shop/billing/invoice_item.h"
#include "shop/billing/payment.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// A finished sale with its lines in cart order.
struct Invoice
{
    std::optional<qint64> id;
    QString invoiceNumber;
    std::optional<qint64> customerId;
    std::optional<QString> customerName;
    std::optional<QString> customerPhone;
    // The buyer as printed: a GSTIN makes the bill a B2B tax invoice. The state is its GST
    // code, two digits ("27"); empty when the buyer gave none.
    std::optional<QString> customerGstin;
    std::optional<QString> customerAddress;
    QString customerState;
    // Where the goods were supplied, as a state code: the buyer's state, else the shop's. Empty
    // on bills made before it was kept, which were all sold in the shop's own state.
    QString placeOfSupply;
    // The stored sums. A bill made now stores its figures' paise (subtotal, CGST, SGST, and the
    // grand total with any round-off); older bills and older counters stored unrounded sums.
    double subtotal = 0; // sum of price x quantity, before discount and GST
    double cgst = 0;
    double sgst = 0;
    double igst = 0; // in place of CGST and SGST when the place of supply is another state
    double total = 0;
    // The one mode the bill was paid in, or "Split" when it was paid in parts of several.
    QString paymentMode;
    // How it was paid, part by part; a bill made now has at least one. Read with the bill's
    // details (Payments::ofInvoice), not with lists of bills.
    QList<Payment> payments;
    QDateTime createdAt;
    int createdAtMicros = 0; // microseconds within createdAt's millisecond, 0 to 999
    QList<InvoiceItem> items;
    // "QM/26-27/": the sale takes the next number of that series when it is recorded. Empty:
    // invoiceNumber is the number.
    QString series;
    // The counter that records the sale: the bill belongs to that counter's open day (one is
    // opened when none is). Empty: to no day.
    QString counter;
    // Sold under the composition scheme: a bill of supply, charging no tax.
    bool billOfSupply = false;
    // For a bill on credit: what its customer owed before it, printed with the balance now due.
    // Read with the bill's details, never stored; none for other bills.
    std::optional<qint64> balanceBefore; // paise

    // Whether the buyer gave a GSTIN: a B2B invoice.
    bool registeredBuyer() const { return customerGstin && !customerGstin->trimmed().isEmpty(); }
    // Whether the tax was IGST: a line of the bill was sold to another state.
    bool interState() const;

    // "yyyy-MM-ddTHH:mm:ss.zzz", with three more digits when createdAtMicros is not zero.
    QString createdAtText() const;

    // The bill's figures from its lines, with the round-off it was sold with: the stored total
    // less the lines' sum when the stored total is a whole rupee less than a rupee away (an
    // older, unrounded total is never a round-off).
    InvoiceFigures figures() const;
    // A bill of these lines, its stored sums set from their figures.
    void setFigures(const InvoiceFigures &figures);

    // The invoices row; items are stored separately.
    Row toMap() const;
    // A stored invoices row, without its lines. The amounts are read strictly (RowError when
    // one is missing or of another kind); a created_at that cannot be read gives an invalid time,
    // and the time is kept to the millisecond.
    static Invoice fromMap(const Row &row);

    bool operator==(const Invoice &other) const = default;
};
