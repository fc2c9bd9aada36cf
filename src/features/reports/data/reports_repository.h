#pragma once

#include "features/billing/domain/invoice_list.h"

class DatabaseHelper;

// The report queries. Synchronous: runs only on the database thread.
class ReportsRepository
{
public:
    explicit ReportsRepository(DatabaseHelper &database);

    // Every invoice ever recorded, newest first.
    InvoiceList::Ptr getRecentInvoices();

private:
    DatabaseHelper &_database;
};
