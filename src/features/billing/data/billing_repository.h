#pragma once

#include "features/billing/domain/invoice_model.h"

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

    // Records the sale as createInvoice does, and returns it as stored, with its id. The
    // number is the sale's millisecond: when another counter took that number in the same
    // millisecond, the sale takes the next millisecond (its number and its time) and is
    // written again, whole, until a number is free.
    Invoice record(Invoice invoice);

private:
    DatabaseHelper &_database;
};
