#include "shop/reports/reports_repository.h"

#include "core/database/database.h"
#include "core/database/database_helper.h"
#include "core/utils/number_format.h"
#include "shop/billing/credit_note.h"

#include <QStringList>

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

// The credit notes issued in the period whose created_at begins with the prefix (every one for
// an empty prefix): returns_count, returns (refunded), returns_cash, returns_upi, returns_card,
// returns_credit (put against a customer's balance), returns_online (any other mode), returns_cgst,
// returns_sgst, returns_igst; each 0 for none.
Row returnsWithin(Database &db, const QString &prefix)
{
    QString sql = QStringLiteral(
        "SELECT COUNT(id) AS returns_count, SUM(total) AS returns, "
        "SUM(CASE WHEN refund_mode = 'Cash' THEN total ELSE 0 END) AS returns_cash, "
        "SUM(CASE WHEN refund_mode = 'UPI' THEN total ELSE 0 END) AS returns_upi, "
        "SUM(CASE WHEN refund_mode = 'Card' THEN total ELSE 0 END) AS returns_card, "
        "SUM(CASE WHEN refund_mode = 'Credit' THEN total ELSE 0 END) AS returns_credit, "
        "SUM(CASE WHEN refund_mode NOT IN ('Cash', 'UPI', 'Card', 'Credit') THEN total ELSE 0 END) AS returns_online, "
        "SUM(cgst) AS returns_cgst, SUM(sgst) AS returns_sgst, SUM(igst) AS returns_igst FROM credit_notes");
    std::vector<SqlValue> bound;
    if (!prefix.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + kCreatedWithin;
        bound = createdWithin(prefix);
    }
    const std::vector<Row> rows = db.query(sql, bound);
    Row sums;
    const QStringList keys{
        QStringLiteral("returns"),      QStringLiteral("returns_cash"),   QStringLiteral("returns_upi"),
        QStringLiteral("returns_card"), QStringLiteral("returns_online"), QStringLiteral("returns_credit"),
        QStringLiteral("returns_cgst"), QStringLiteral("returns_sgst"),   QStringLiteral("returns_igst")};
    for (const QString &key : keys)
        sums.set(key, rows.empty() ? 0.0 : rows.front().realOr(key, 0));
    sums.set(QStringLiteral("returns_count"),
             rows.empty() ? qint64(0) : qint64(rows.front().realOr(QStringLiteral("returns_count"), 0)));
    return sums;
}

// The parts of the bills paid in several modes, made in the period whose created_at begins with
// the prefix (every one for an empty prefix), by mode: split_cash, split_upi, split_card,
// split_credit; each 0 for none. Bills paid in one mode are counted by their own mode.
Row splitsWithin(Database &db, const QString &prefix)
{
    QString sql =
        QStringLiteral("SELECT SUM(CASE WHEN p.mode = 'Cash' THEN p.amount ELSE 0 END) AS split_cash, "
                       "SUM(CASE WHEN p.mode = 'UPI' THEN p.amount ELSE 0 END) AS split_upi, "
                       "SUM(CASE WHEN p.mode = 'Card' THEN p.amount ELSE 0 END) AS split_card, "
                       "SUM(CASE WHEN p.mode = 'Credit' THEN p.amount ELSE 0 END) AS split_credit "
                       "FROM invoices i JOIN payments p ON p.invoice_id = i.id WHERE i.payment_mode = 'Split'");
    std::vector<SqlValue> bound;
    if (!prefix.isEmpty()) {
        sql += QStringLiteral(" AND i.created_at >= ? AND i.created_at < ?");
        bound = createdWithin(prefix);
    }
    const std::vector<Row> rows = db.query(sql, bound);
    Row sums;
    for (const char *key : {"split_cash", "split_upi", "split_card", "split_credit"}) {
        const QString name = QString::fromLatin1(key);
        sums.set(name, rows.empty() ? 0.0 : rows.front().realOr(name, 0));
    }
    return sums;
}

// a + b to the paisa: the stored figures are whole paise, their sums carry a double's dust.
double plus(double a, double b)
{
    return double(NumberFormat::toPaisa(a) + NumberFormat::toPaisa(b)) / 100;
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
                       "SUM(case when payment_mode = 'Card' then total else 0 end) as card_sales, "
                       "SUM(case when payment_mode = 'Credit' then total else 0 end) as credit_sales, "
                       "SUM(case when payment_mode NOT IN ('Cash', 'UPI', 'Card', 'Credit', 'Split') then total else 0 "
                       "end) "
                       "as online_sales FROM invoices WHERE ")
            + kCreatedWithin,
        createdWithin(day));
    Row stats =
        !rows.empty() ? rows.front() : Row{{QStringLiteral("count"), qint64(0)}, {QStringLiteral("total_sales"), 0.0},
                                           {QStringLiteral("cash_sales"), 0.0},  {QStringLiteral("upi_sales"), 0.0},
                                           {QStringLiteral("card_sales"), 0.0},  {QStringLiteral("online_sales"), 0.0},
                                           {QStringLiteral("credit_sales"), 0.0}};
    // A bill paid in parts counts each part in its mode.
    const Row splits = splitsWithin(_database.connection(), day);
    for (const char *mode : {"cash", "upi", "card", "credit"}) {
        const QString sales = QString::fromLatin1(mode) + QStringLiteral("_sales");
        if (const double part = splits.realOr(QStringLiteral("split_") + QLatin1String(mode), 0); part != 0)
            stats.set(sales, plus(stats.realOr(sales, 0), part));
    }
    // Goods taken back on the day count on the day, whenever they were sold.
    const Row returns = returnsWithin(_database.connection(), day);
    for (const auto &[key, value] : returns.cells())
        stats.set(key, value);
    return stats;
}

Row ReportsRepository::getMonthlyGST(const QDateTime &date)
{
    const std::vector<Row> rows = _database.connection().query(
        QStringLiteral("SELECT SUM(cgst) as total_cgst, SUM(sgst) as total_sgst, SUM(igst) as total_igst FROM "
                       "invoices WHERE ")
            + kCreatedWithin,
        createdWithin(date.toString(QStringLiteral("yyyy-MM"))));
    const Row none;
    const Row &row = rows.empty() ? none : rows.front();
    const auto sum = [&row](const char *column) {
        const QString name = QString::fromLatin1(column);
        return row.realOr(name, 0);
    };
    // The month's tax is net of the credit notes issued in it.
    const Row returns = returnsWithin(_database.connection(), date.toString(QStringLiteral("yyyy-MM")));
    const auto net = [&](const char *sold, const char *returned) {
        return double(NumberFormat::toPaisa(sum(sold))
                      - NumberFormat::toPaisa(returns.realOr(QString::fromLatin1(returned), 0)))
            / 100;
    };
    return Row{{QStringLiteral("cgst"), net("total_cgst", "returns_cgst")},
               {QStringLiteral("sgst"), net("total_sgst", "returns_sgst")},
               {QStringLiteral("igst"), net("total_igst", "returns_igst")}};
}

Row ReportsRepository::getAllReturns()
{
    return returnsWithin(_database.connection(), QString());
}

Row ReportsRepository::getAllSplits()
{
    return splitsWithin(_database.connection(), QString());
}

InvoiceList::Ptr ReportsRepository::getCreditNoteRows()
{
    InvoiceList::Ptr list;
    _database.connection().read(
        QStringLiteral("SELECT i.id AS id, cn.note_number AS invoice_number, NULL AS customer_id, "
                       "i.customer_name AS customer_name, i.customer_phone AS customer_phone, "
                       "0 - cn.taxable AS subtotal, 0 - cn.cgst AS cgst, 0 - cn.sgst AS sgst, 0 - cn.igst AS igst, "
                       "0 - cn.total AS total, cn.refund_mode AS payment_mode, cn.created_at AS created_at "
                       "FROM credit_notes cn JOIN invoices i ON i.id = cn.invoice_id "
                       "ORDER BY cn.created_at DESC, cn.id DESC"),
        {}, [&](RowCursor &rows) { list = InvoiceList::read(rows); });
    return list;
}

QHash<qint64, QString> ReportsRepository::getReturnedLines()
{
    QHash<qint64, QString> returned;
    for (const Row &row : _database.connection().query(QStringLiteral(
             "SELECT cn.invoice_id AS invoice_id, COUNT(DISTINCT cni.invoice_item_id) AS returned, "
             "(SELECT COUNT(*) FROM invoice_items ii WHERE ii.invoice_id = cn.invoice_id) AS lines "
             "FROM credit_notes cn JOIN credit_note_items cni ON cni.credit_note_id = cn.id GROUP BY cn.invoice_id")))
        returned.insert(row.integer(QStringLiteral("invoice_id")),
                        CreditNotes::returnedText(
                            {int(row.integer(QStringLiteral("returned"))), int(row.integer(QStringLiteral("lines")))}));
    return returned;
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
    db.read(QStringLiteral("SELECT ") + InvoiceList::columns()
                + QStringLiteral(" FROM invoices ORDER BY created_at DESC"),
            {}, [&](RowCursor &rows) { list = InvoiceList::read(rows, expected); });
    return list;
}

InvoiceList::Ptr ReportsRepository::getInvoicesOfDay(const QDateTime &date)
{
    InvoiceList::Ptr list;
    _database.connection().read(QStringLiteral("SELECT ") + InvoiceList::columns()
                                    + QStringLiteral(" FROM invoices WHERE ") + kCreatedWithin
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
