#include "core/database/shop_copy.h"

#include "core/database/database_helper.h"
#include "core/database/pg_connection.h"
#include "core/database/pg_schema.h"
#include "core/database/sql_connection.h"
#include "core/utils/number_format.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace {

constexpr int kBatch = 500;

template <class Db> ShopCopy::Totals totals(Db &db)
{
    ShopCopy::Totals t;
    for (const QString &table : ShopCopy::tables())
        t.rows[table] =
            db.query(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table).front().integer(QStringLiteral("n"));
    // In thousandths, as quantities are held: exact whatever order the sum was made in.
    const Row products = db.query(QStringLiteral("SELECT CAST(ROUND(COALESCE(SUM(stock_quantity), 0) * 1000) AS "
                                                 "BIGINT) AS stock FROM products"))
                             .front();
    t.stock = products.integer(QStringLiteral("stock"));
    const Row invoices =
        db.query(QStringLiteral("SELECT COALESCE(SUM(total), 0) AS sales, COALESCE(SUM(cgst), 0) AS cgst, "
                                "COALESCE(SUM(sgst), 0) AS sgst, COALESCE(SUM(igst), 0) AS igst FROM invoices"))
            .front();
    t.sales = invoices.real(QStringLiteral("sales"));
    t.cgst = invoices.real(QStringLiteral("cgst"));
    t.sgst = invoices.real(QStringLiteral("sgst"));
    t.igst = invoices.real(QStringLiteral("igst"));
    const Row lines = db.query(QStringLiteral("SELECT CAST(ROUND(COALESCE(SUM(quantity), 0) * 1000) AS BIGINT) AS "
                                              "quantity, "
                                              "COALESCE(SUM(total), 0) AS lines FROM invoice_items"))
                          .front();
    t.quantity = lines.integer(QStringLiteral("quantity"));
    t.lines = lines.real(QStringLiteral("lines"));
    return t;
}

// Every row of one table, a batch at a time in id order, as multi-row INSERTs.
template <class From, class To> void copyTable(From &from, To &to, const QString &table, const QStringList &columns)
{
    const QString list = columns.join(QStringLiteral(", "));
    const QString read =
        QStringLiteral("SELECT %1 FROM %2 WHERE id > ? ORDER BY id LIMIT %3").arg(list, table).arg(kBatch);
    const QString tuple = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))
        + QLatin1Char(')');
    SqlValue after = std::numeric_limits<qint64>::min();
    for (;;) {
        const std::vector<Row> rows = from.query(read, {after});
        if (rows.empty())
            return;
        std::vector<SqlValue> values;
        values.reserve(rows.size() * size_t(columns.size()));
        QStringList tuples;
        for (const Row &row : rows) {
            for (const Row::Cell &cell : row.cells())
                values.push_back(cell.second);
            tuples << tuple;
        }
        to.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, list) + tuples.join(QStringLiteral(", ")),
                   values);
        if (rows.size() < size_t(kBatch))
            return;
        after = rows.back().integer(QStringLiteral("id"));
    }
}

template <class From, class To> void copyAll(From &from, To &to)
{
    const auto schema = DatabaseHelper::schemaOf(DatabaseHelper::kVersion);
    for (const QString &table : ShopCopy::tables())
        copyTable(from, to, table, schema.at(table));
}

bool sameMoney(double a, double b)
{
    return std::abs(a - b) < 0.005;
}

} // namespace

const QStringList &ShopCopy::tables()
{
    static const QStringList names{
        QStringLiteral("shop_profile"),      QStringLiteral("customers"),     QStringLiteral("products"),
        QStringLiteral("invoices"),          QStringLiteral("invoice_items"), QStringLiteral("credit_notes"),
        QStringLiteral("credit_note_items"), QStringLiteral("payments"),      QStringLiteral("days"),
        QStringLiteral("cash_movements"),    QStringLiteral("receipts")};
    return names;
}

ShopCopy::Totals ShopCopy::totalsOf(SqlConnection &db)
{
    return totals(db);
}

ShopCopy::Totals ShopCopy::totalsOf(PgConnection &db)
{
    return totals(db);
}

void ShopCopy::copy(SqlConnection &from, PgConnection &to)
{
    PgSchema::setReferencesAside(to);
    PgSchema::setNoticesAside(to, true);
    copyAll(from, to);
    PgSchema::setNoticesAside(to, false);
    PgSchema::addReferences(to, false);
    resetIdentities(to);
}

void ShopCopy::copy(PgConnection &from, SqlConnection &to)
{
    copyAll(from, to);
}

void ShopCopy::resetIdentities(PgConnection &db)
{
    for (const QString &table : tables()) {
        if (table == QLatin1String("shop_profile"))
            continue; // one row, id 1, no sequence
        db.query(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, 'id'), "
                                "(SELECT COALESCE(MAX(id), 0) + 1 FROM %1), false)")
                     .arg(table),
                 {table});
    }
}

qint64 ShopCopy::Totals::invoices() const
{
    const auto found = rows.find(QStringLiteral("invoices"));
    return found == rows.end() ? 0 : found->second;
}

bool ShopCopy::Totals::matches(const Totals &other) const
{
    return rows == other.rows && stock == other.stock && quantity == other.quantity && sameMoney(sales, other.sales)
        && sameMoney(cgst, other.cgst) && sameMoney(sgst, other.sgst) && sameMoney(igst, other.igst)
        && sameMoney(lines, other.lines);
}

QString ShopCopy::Totals::differenceFrom(const Totals &other) const
{
    QStringList differences;
    for (const auto &[table, count] : rows) {
        const qint64 theirs = other.rows.count(table) ? other.rows.at(table) : 0;
        if (count != theirs)
            differences << QStringLiteral("%1 %2 / %3").arg(table).arg(count).arg(theirs);
    }
    if (stock != other.stock)
        differences << QStringLiteral("stock %1 / %2").arg(stock).arg(other.stock);
    if (quantity != other.quantity)
        differences << QStringLiteral("quantities sold %1 / %2").arg(quantity).arg(other.quantity);
    const auto money = [&](const QString &what, double mine, double theirs) {
        if (!sameMoney(mine, theirs))
            differences
                << QStringLiteral("%1 %2 / %3").arg(what, NumberFormat::rupees(mine), NumberFormat::rupees(theirs));
    };
    money(QStringLiteral("sales"), sales, other.sales);
    money(QStringLiteral("CGST"), cgst, other.cgst);
    money(QStringLiteral("SGST"), sgst, other.sgst);
    money(QStringLiteral("IGST"), igst, other.igst);
    money(QStringLiteral("line totals"), lines, other.lines);
    return differences.join(QStringLiteral("; "));
}

CopyMismatchError::CopyMismatchError(const QString &difference)
    : AppError(QStringLiteral("The copy did not match the shop's data (%1). Nothing was kept.").arg(difference))
{
}
