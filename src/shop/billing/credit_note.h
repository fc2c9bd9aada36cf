#pragma once

#include "core/database/row.h"
#include "shop/billing/invoice_item.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

class Database;

// A line of an invoice as a return sees it: the line as sold and how much of it has come back.
struct ReturnableLine
{
    qint64 invoiceItemId = 0;
    InvoiceItem item;
    qint64 returned = 0; // thousandths of the unit, by every credit note so far

    qint64 sold() const; // thousandths
    qint64 left() const { return sold() - returned; }
};

// One line of a credit note: a quantity of an invoice line given back, and its share of the
// line's money in paise. The shares of a line's returns add up to the line's own figures, so
// returning all of it gives back exactly what it was sold for.
struct CreditNoteLine
{
    qint64 invoiceItemId = 0;
    qint64 productId = 0;
    qint64 quantity = 0; // thousandths
    qint64 taxable = 0, cgst = 0, sgst = 0, igst = 0;
    InvoiceItem item; // the invoice line as sold: name, HSN code, rate, unit, price

    qint64 total() const { return taxable + cgst + sgst + igst; }
    bool operator==(const CreditNoteLine &other) const = default;
};

// Goods taken back against an invoice, in the credit-note series "CN/26-27/000001".
struct CreditNote
{
    std::optional<qint64> id;
    QString noteNumber;
    qint64 invoiceId = 0;
    QString refundMode = QStringLiteral("Cash");
    QString reason;
    QDateTime createdAt;
    std::vector<CreditNoteLine> lines;
    // The invoice's rounding to the rupee, given back with the note that completes the return
    // of the whole invoice; 0 otherwise.
    qint64 roundOff = 0;

    qint64 taxable() const;
    qint64 cgst() const;
    qint64 sgst() const;
    qint64 igst() const;
    qint64 total() const; // the lines and the round-off: the refund
};

namespace CreditNotes {

// "CN": every credit note's series prefix, beside the invoices' own.
inline const QString kPrefix = QStringLiteral("CN");

// The share of a line's figures that `quantity` thousandths come to after `before` thousandths
// have already been returned: the line's figures up to before + quantity less those up to
// before, each rounded to the paisa (a half away from zero), so the shares of all returns add
// up to the line's figures exactly.
CreditNoteLine share(const ReturnableLine &line, qint64 quantity);

// The invoice's lines with what has been returned of each, in the invoice's order. Runs on
// the database thread.
std::vector<ReturnableLine> returnable(Database &db, qint64 invoiceId);

// The credit notes issued against the invoice, oldest first, each with its lines (in the
// invoice's order) as stored. Runs on the database thread.
std::vector<CreditNote> ofInvoice(Database &db, qint64 invoiceId);

// How many of the invoice's lines have had goods come back, of how many: "Returned: 1 of 3".
struct ReturnedLines
{
    int returned = 0;
    int lines = 0;
};
ReturnedLines returnedLines(const std::vector<CreditNote> &notes, int invoiceLines);
// "Returned: 1 of 3"; empty when nothing has come back.
QString returnedText(const ReturnedLines &counted);

} // namespace CreditNotes
