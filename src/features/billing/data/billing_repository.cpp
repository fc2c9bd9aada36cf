#include "features/billing/data/billing_repository.h"

#include "core/database/database.h"
#include "core/database/database_helper.h"
#include "core/database/sql_transaction.h"

BillingRepository::BillingRepository(DatabaseHelper &database)
    : _database(database)
{
}

qint64 BillingRepository::createInvoice(const Invoice &invoice)
{
    Database &db = _database.connection();
    SqlTransaction transaction(db, SqlTransaction::Mode::Immediate);
    const qint64 invoiceId = db.insert(QStringLiteral("invoices"), invoice.toMap());
    for (const InvoiceItem &item : invoice.items) {
        db.insert(QStringLiteral("invoice_items"), item.toMap(invoiceId));
        db.execute(QStringLiteral("UPDATE products SET stock_quantity = stock_quantity - ? WHERE id = ?"),
                   {item.quantity, item.productId});
    }
    transaction.commit();
    return invoiceId;
}
