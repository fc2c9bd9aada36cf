#include "shop/reports/reports_repository.h"

#include "core/database/database.h"
#include "core/database/database_helper.h"

namespace {

// The rows of invoices whose created_at begins with the prefix: the same rows as LIKE 'prefix%',
// read as a range through the created_at index ("2025-12" up to, not including, "2025-13").
const QString kCreatedWithin = QStringLiteral("created_at >= ? AND created_at < ?");
std::vector<SqlValue> createdWithin(const QString &prefix)
{
    QString end = prefix;
    if (!end.isEmpty())
        end.back() = QChar(end.back().unicode() + 1);
    return {prefix, end};
}

} // namespace

ReportsRepository::ReportsRepository(DatabaseHelper &database)
    : _database(database)
{
}

Row ReportsRepository::getDailyStats(const QDateTime &date)
{
    // The day is bound as a parameter rather than spliced into the SQL.
    const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
    const std::vector<Row> rows = _database.connection().query(
        QStringLiteral("SELECT COUNT(id) as count, SUM(total) as total_sales, "
                       "SUM(case when payment_mode = 'Cash' then total else 0 end) as cash_sales, "
                       "SUM(case when payment_mode = 'UPI' then total else 0 end) as upi_sales, "
                       "SUM(case when payment_mode != 'Cash' AND payment_mode != 'UPI' then total else 0 end) "
                       "as online_sales FROM invoices WHERE ")
            + kCreatedWithin,
        createdWithin(day));
    if (!rows.empty())
        return rows.front();
    return Row{{QStringLiteral("count"), qint64(0)},
               {QStringLiteral("total_sales"), 0.0},
               {QStringLiteral("cash_sales"), 0.0},
               {QStringLiteral("upi_sales"), 0.0},
               {QStringLiteral("online_sales"), 0.0}};
}

Row ReportsRepository::getMonthlyGST(const QDateTime &date)
{
    const std::vector<Row> rows = _database.connection().query(
        QStringLiteral("SELECT SUM(cgst) as total_cgst, SUM(sgst) as total_sgst, SUM(igst) as total_igst FROM "
                       "invoices WHERE ")
            + kCreatedWithin,
        createdWithin(date.toString(QStringLiteral("yyyy-MM"))));
    if (rows.empty())
        return Row{{QStringLiteral("cgst"), 0.0}, {QStringLiteral("sgst"), 0.0}, {QStringLiteral("igst"), 0.0}};
    const Row &row = rows.front();
    const auto sum = [&row](const char *column) {
        const QString name = QString::fromLatin1(column);
        return row.isNull(name) ? 0.0 : row.real(name);
    };
    return Row{{QStringLiteral("cgst"), sum("total_cgst")},
               {QStringLiteral("sgst"), sum("total_sgst")},
               {QStringLiteral("igst"), sum("total_igst")}};
}

SharedList<Row> ReportsRepository::getLowStockItems()
{
    return SharedList<Row>(_database.connection().query(QStringLiteral(
        "SELECT * FROM products WHERE stock_quantity < CASE WHEN unit IN ('g', 'ml') THEN 500 ELSE 5 END "
        "ORDER BY stock_quantity ASC")));
}

InvoiceList::Ptr ReportsRepository::getRecentInvoices()
{
    // The largest id is a free upper bound of the row count (no scan): room for the list at once.
    Database &db = _database.connection();
    const Row last = db.query(QStringLiteral("SELECT MAX(id) AS last FROM invoices")).front();
    const qsizetype expected = last.isNull(QStringLiteral("last"))
        ? 0
        : qsizetype(qMin<qint64>(last.integer(QStringLiteral("last")), 50'000'000));
    InvoiceList::Ptr list;
    db.read(QStringLiteral("SELECT * FROM invoices ORDER BY created_at DESC"), {},
            [&](RowCursor &rows) { list = InvoiceList::read(rows, expected); });
    return list;
}

InvoiceList::Ptr ReportsRepository::getInvoicesOfDay(const QDateTime &date)
{
    InvoiceList::Ptr list;
    _database.connection().read(QStringLiteral("SELECT * FROM invoices WHERE ") + kCreatedWithin
                                    + QStringLiteral(" ORDER BY created_at DESC"),
                                createdWithin(date.toString(QStringLiteral("yyyy-MM-dd"))),
                                [&](RowCursor &rows) { list = InvoiceList::read(rows); });
    return list;
}

std::optional<Row> ReportsRepository::getInvoice(qint64 invoiceId)
{
    std::vector<Row> rows =
        _database.connection().query(QStringLiteral("SELECT * FROM invoices WHERE id = ?"), {invoiceId});
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

std::vector<Row> ReportsRepository::getInvoiceItems(qint64 invoiceId)
{
    return _database.connection().query(QStringLiteral("SELECT * FROM invoice_items WHERE invoice_id = ? ORDER BY id"),
                                        {invoiceId});
}
