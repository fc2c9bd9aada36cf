#include "features/reports/data/reports_repository.h"

#include "core/database/database_helper.h"
#include "core/database/sql_connection.h"

ReportsRepository::ReportsRepository(DatabaseHelper &database)
    : _database(database)
{
}

Row ReportsRepository::getDailyStats(const QDateTime &date)
{
    // The day is bound as a parameter rather than spliced into the SQL; the match is the same.
    const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
    const std::vector<Row> rows = _database.database().query(
        QStringLiteral("SELECT COUNT(id) as count, SUM(total) as total_sales, "
                       "SUM(case when payment_mode = 'Cash' then total else 0 end) as cash_sales, "
                       "SUM(case when payment_mode = 'UPI' then total else 0 end) as upi_sales, "
                       "SUM(case when payment_mode != 'Cash' AND payment_mode != 'UPI' then total else 0 end) "
                       "as online_sales FROM invoices WHERE created_at LIKE ?"),
        {day + QLatin1Char('%')});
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
    const QString month = date.toString(QStringLiteral("yyyy-MM"));
    const std::vector<Row> rows = _database.database().query(
        QStringLiteral("SELECT SUM(cgst) as total_cgst, SUM(sgst) as total_sgst FROM invoices WHERE created_at LIKE ?"),
        {month + QLatin1Char('%')});
    if (rows.empty())
        return Row{{QStringLiteral("cgst"), 0.0}, {QStringLiteral("sgst"), 0.0}};
    const Row &row = rows.front();
    return Row{{QStringLiteral("cgst"),
                row.isNull(QStringLiteral("total_cgst")) ? 0.0 : row.real(QStringLiteral("total_cgst"))},
               {QStringLiteral("sgst"),
                row.isNull(QStringLiteral("total_sgst")) ? 0.0 : row.real(QStringLiteral("total_sgst"))}};
}

SharedList<Row> ReportsRepository::getLowStockItems()
{
    return SharedList<Row>(_database.database().query(
        QStringLiteral("SELECT * FROM products WHERE stock_quantity < 5 ORDER BY stock_quantity ASC")));
}

InvoiceList::Ptr ReportsRepository::getRecentInvoices()
{
    // The largest id is a free upper bound of the row count (no scan): room for the list at once.
    qsizetype expected = 0;
    {
        SqlQuery last = _database.database().prepare(QStringLiteral("SELECT MAX(id) FROM invoices"));
        if (last->step() && !last->isNull(0))
            expected = qsizetype(qMin<qint64>(last->integer(0), 50'000'000));
    }
    SqlQuery query = _database.database().prepare(QStringLiteral("SELECT * FROM invoices ORDER BY created_at DESC"));
    return InvoiceList::read(*query, expected);
}

std::vector<Row> ReportsRepository::getInvoiceItems(qint64 invoiceId)
{
    return _database.database().query(QStringLiteral("SELECT ii.*, p.name as product_name FROM invoice_items ii "
                                                     "LEFT JOIN products p ON ii.product_id = p.id "
                                                     "WHERE ii.invoice_id = ?"),
                                      {invoiceId});
}
