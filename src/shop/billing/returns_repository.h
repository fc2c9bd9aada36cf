#pragma once

#include "shop/billing/credit_note.h"

#include <QString>

#include <utility>
#include <vector>

class DatabaseHelper;

// What the cashier asks to take back against an invoice.
struct ReturnRequest
{
    qint64 invoiceId = 0;
    // Each invoice line's id and the quantity coming back, in thousandths of its unit.
    std::vector<std::pair<qint64, qint64>> quantities;
    QString refundMode = QStringLiteral("Cash");
    QString reason;
    qint64 nowMicros = 0; // the note's moment
    QString counter{}; // the note belongs to this counter's open day; empty: to none
};

// Records returns. Synchronous: runs only on the database thread.
class ReturnsRepository
{
public:
    explicit ReturnsRepository(DatabaseHelper &database);

    // The credit note for the request, recorded whole in one transaction with the stock put
    // back, and returned as stored with its id and number. Throws AppError, recording nothing,
    // when the invoice is not there, a line is not the invoice's, or more would come back than
    // is left of a line (another counter's return of it is waited for, then counted).
    CreditNote record(const ReturnRequest &request);

private:
    CreditNote insert(const ReturnRequest &request);

    DatabaseHelper &_database;
};
