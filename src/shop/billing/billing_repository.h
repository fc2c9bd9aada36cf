#pragma once

#include "core/errors/app_error.h"
#include "shop/billing/invoice_model.h"

class DatabaseHelper;

// Records sales. Synchronous: runs only on the database thread.
class BillingRepository
{
public:
    explicit BillingRepository(DatabaseHelper &database);

    // Writes the invoice row, each line's row and each line's stock decrement in one
    // immediate transaction; returns the new invoice id. On any failure the whole sale is
    // rolled back and the failure thrown.
    qint64 createInvoice(const Invoice &invoice);

    // Records the sale as createInvoice does, and returns it as stored, with its id and number.
    // In a series, the number is the series' next, taken in the sale's transaction: when
    // another counter took it first, the sale is written again, whole, with the one after.
    // Otherwise the number is the sale's millisecond: when another counter took that number in
    // the same millisecond, the sale takes the next millisecond (its number and its time) and
    // is written again, whole, until a number is free.
    // When the shop server stops answering mid-sale, the sale is whole or absent: a sale
    // lost before its commit was sent throws SaleNotRecordedError. One lost during the
    // commit is looked for once the server answers again (for up to a few seconds): found,
    // it is returned as recorded; absent, SaleNotRecordedError; with no answer,
    // SaleOutcomeUnknownError.
    Invoice record(Invoice invoice);

private:
    // Writes the sale as createInvoice does; a sale in a series gets its number first.
    qint64 insert(Invoice &invoice);
    Invoice afterLostCommit(const Invoice &invoice, const QString &cause);

    DatabaseHelper &_database;
    bool _committing = false;
};

// The connection to the shop server broke before the sale was saved: nothing of it is kept.
class SaleNotRecordedError : public AppError
{
public:
    explicit SaleNotRecordedError(const QString &cause);
};

// The shop server stopped answering while it was committing the sale, and has not answered
// since: the sale may or may not be recorded.
class SaleOutcomeUnknownError : public AppError
{
public:
    SaleOutcomeUnknownError(const QString &number, const QString &cause);
};
