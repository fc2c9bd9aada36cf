#include "features/reports/data/reports_repository.h"

#include "core/database/database_helper.h"
#include "core/database/sql_connection.h"

ReportsRepository::ReportsRepository(DatabaseHelper &database)
    : _database(database)
{
}

InvoiceList::Ptr ReportsRepository::getRecentInvoices()
{
    SqlQuery query = _database.database().prepare(QStringLiteral("SELECT * FROM invoices ORDER BY created_at DESC"));
    return InvoiceList::read(*query);
}
