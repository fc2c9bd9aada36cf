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

private:
    DatabaseHelper &_database;
};
