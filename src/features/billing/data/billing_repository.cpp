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

namespace {

constexpr int kNumberTries = 1000;

bool numberTaken(Database &db, const QString &number)
{
    return !db.query(QStringLiteral("SELECT id FROM invoices WHERE invoice_number = ? LIMIT 1"), {number}).empty();
}

} // namespace

Invoice BillingRepository::record(Invoice invoice)
{
    for (int attempt = 1;; ++attempt) {
        try {
            invoice.id = createInvoice(invoice);
            return invoice;
        } catch (const DatabaseError &e) {
            if (e.kind() != DatabaseError::Kind::UniqueTaken || attempt == kNumberTries
                || !numberTaken(_database.connection(), invoice.invoiceNumber))
                throw;
        }
        invoice.createdAt = invoice.createdAt.addMSecs(1);
        invoice.invoiceNumber = QStringLiteral("INV-") + QString::number(invoice.createdAt.toMSecsSinceEpoch());
    }
}
