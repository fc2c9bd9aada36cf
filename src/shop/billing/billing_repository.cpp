#include "shop/billing/billing_repository.h"

#include "core/database/database.h"
#include "core/database/database_helper.h"
#include "core/database/sql_transaction.h"
#include "shop/billing/buyer.h"
#include "shop/billing/invoice_series.h"
#include "shop/billing/payment.h"
#include "shop/customers/customer_book.h"
#include "shop/products/stock_moves.h"
#include "shop/till/day_book.h"

#include <QDebug>
#include <QObject>
#include <QThread>

#include <algorithm>

SaleNotRecordedError::SaleNotRecordedError(const QString &cause)
    : AppError(QStringLiteral("The shop server stopped answering before the sale was saved (%1). The sale was not "
                              "recorded: nothing of it was kept, and the bill is still on screen. Quillmart "
                              "reconnects by itself; record it again once the server answers.")
                   .arg(cause))
{
}

SaleOutcomeUnknownError::SaleOutcomeUnknownError(const QString &number, const QString &cause)
    : AppError(QStringLiteral("The shop server stopped answering just as sale %1 was being saved (%2), and has not "
                              "answered since, so whether it was recorded is not known. The bill is kept on "
                              "screen: once the server answers, look for %1 in Invoices before recording it again.")
                   .arg(number, cause))
{
}

BillingRepository::BillingRepository(DatabaseHelper &database)
    : _database(database)
{
}

qint64 BillingRepository::createInvoice(const Invoice &invoice)
{
    Invoice sale = invoice;
    return insert(sale);
}

namespace {

// The bill's buyer in the customer book, found by GSTIN or else by phone, and brought up to
// what this bill printed; a buyer not yet there is added. None for a bill without a GSTIN and
// without both a name and a phone.
std::optional<qint64> keepCustomer(Database &db, const Invoice &invoice, const QString &now)
{
    const QString gstin = invoice.customerGstin.value_or(QString()).trimmed().toUpper();
    const QString name = invoice.customerName.value_or(QString()).trimmed();
    const QString phone = invoice.customerPhone.value_or(QString()).trimmed();
    if (gstin.isEmpty() && (name.isEmpty() || phone.isEmpty()))
        return std::nullopt;
    // A buyer with a GSTIN is that GSTIN's; one without is found by phone.
    const std::optional<Customer> found = Buyer::find(db, gstin, gstin.isEmpty() ? phone : QString());
    const SqlValue address = invoice.customerAddress ? SqlValue(*invoice.customerAddress) : SqlValue();
    const SqlValue state = invoice.customerState.isEmpty() ? SqlValue() : SqlValue(invoice.customerState);
    if (found) {
        const qint64 id = found->id;
        // What the bill left blank keeps what the book has: a quick bill to a regular
        // customer never wipes their address, GSTIN or state.
        db.execute(QStringLiteral("UPDATE customers SET name = COALESCE(NULLIF(?, ''), name), phone = COALESCE("
                                  "NULLIF(?, ''), phone), address = COALESCE(NULLIF(?, ''), address), gstin = "
                                  "COALESCE(NULLIF(?, ''), gstin), state = COALESCE(NULLIF(?, ''), state) "
                                  "WHERE id = ?"),
                   {name, phone, address, gstin.isEmpty() ? SqlValue() : SqlValue(gstin), state, id});
        return id;
    }
    return db.insert(QStringLiteral("customers"),
                     Row{{QStringLiteral("name"), name},
                         {QStringLiteral("phone"), phone},
                         {QStringLiteral("address"), address},
                         {QStringLiteral("gstin"), gstin.isEmpty() ? SqlValue() : SqlValue(gstin)},
                         {QStringLiteral("state"), state},
                         {QStringLiteral("created_at"), now}});
}

} // namespace

qint64 BillingRepository::insert(Invoice &invoice)
{
    Database &db = _database.connection();
    _committing = false;
    SqlTransaction transaction(db, SqlTransaction::Mode::Immediate);
    // The counter's day first: the tables in the order a restore locks them.
    const SqlValue day =
        invoice.counter.isEmpty() ? SqlValue() : SqlValue(DayBook::attach(db, invoice.counter, invoice.createdAt));
    if (!invoice.series.isEmpty())
        invoice.invoiceNumber = InvoiceSeries::next(db, invoice.series);
    // Kept on the invoice only once committed: a sale written again finds its buyer again. The
    // buyer is kept after the invoice row, so that a sale takes the tables in the order a
    // restore locks them (invoices first).
    Invoice written = invoice;
    Row row = written.toMap();
    row.set(QStringLiteral("day_id"), day);
    const qint64 invoiceId = db.insert(QStringLiteral("invoices"), row);
    if (!written.customerId) {
        written.customerId = keepCustomer(db, written, written.createdAtText());
        if (written.customerId)
            db.execute(QStringLiteral("UPDATE invoices SET customer_id = ? WHERE id = ?"),
                       {*written.customerId, invoiceId});
    }
    // A bill on credit is owed by a customer in the book, found or added by the bill's buyer.
    const bool onCredit = std::any_of(invoice.payments.begin(), invoice.payments.end(),
                                      [](const Payment &part) { return part.mode == Payments::kCredit; });
    if (onCredit && !written.customerId)
        throw AppError(QObject::tr("A bill on credit needs its customer: give the buyer's name and phone, or pick "
                                   "them from the customer book. Nothing was recorded."));
    for (const InvoiceItem &item : invoice.items)
        db.insert(QStringLiteral("invoice_items"), item.toMap(invoiceId));
    Payments::record(db, invoiceId, invoice.payments);
    std::vector<StockMoves::Move> sold;
    for (const InvoiceItem &item : invoice.items)
        sold.push_back({item.productId, -item.quantity});
    StockMoves::apply(db, std::move(sold));
    invoice.balanceBefore =
        onCredit ? CustomerBook::balanceBeforeBill(db, *written.customerId, invoice.invoiceNumber) : std::nullopt;
    _committing = true;
    transaction.commit();
    _committing = false;
    invoice.customerId = written.customerId;
    return invoiceId;
}

namespace {

constexpr int kNumberTries = 1000;
// How long a sale whose commit went unanswered is looked for: the server's own restart.
constexpr int kLookTries = 5;
constexpr unsigned long kLookIntervalMs = 1000;

bool numberTaken(Database &db, const QString &number)
{
    return !db.query(QStringLiteral("SELECT id FROM invoices WHERE invoice_number = ? LIMIT 1"), {number}).empty();
}

} // namespace

Invoice BillingRepository::record(Invoice invoice)
{
    for (int attempt = 1;; ++attempt) {
        try {
            invoice.id = insert(invoice);
            return invoice;
        } catch (const DatabaseError &e) {
            if (e.kind() == DatabaseError::Kind::ConnectionLost) {
                if (_committing)
                    return afterLostCommit(invoice, e.message());
                throw SaleNotRecordedError(e.message());
            }
            if (e.kind() != DatabaseError::Kind::UniqueTaken || attempt == kNumberTries
                || !numberTaken(_database.connection(), invoice.invoiceNumber))
                throw;
        }
        // In a series the next number is read again; otherwise the next millisecond is the number.
        if (!invoice.series.isEmpty())
            continue;
        invoice.createdAt = invoice.createdAt.addMSecs(1);
        invoice.invoiceNumber = QStringLiteral("INV-") + QString::number(invoice.createdAt.toMSecsSinceEpoch());
    }
}

Invoice BillingRepository::afterLostCommit(const Invoice &invoice, const QString &cause)
{
    qWarning().noquote()
        << QStringLiteral("The shop server went away while committing %1; looking for it").arg(invoice.invoiceNumber);
    for (int attempt = 1; attempt <= kLookTries; ++attempt) {
        try {
            const std::vector<Row> found =
                _database.connection().query(QStringLiteral("SELECT id FROM invoices WHERE invoice_number = ? AND "
                                                            "created_at = ?"),
                                             {invoice.invoiceNumber, invoice.createdAtText()});
            if (found.empty())
                throw SaleNotRecordedError(cause);
            Invoice recorded = invoice;
            recorded.id = found.front().integer(QStringLiteral("id"));
            return recorded;
        } catch (const DatabaseError &e) {
            if (e.kind() != DatabaseError::Kind::ConnectionLost)
                throw;
        }
        QThread::msleep(kLookIntervalMs);
    }
    throw SaleOutcomeUnknownError(invoice.invoiceNumber, cause);
}
