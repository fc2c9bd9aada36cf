#pragma once

#include "core/errors/app_error.h"

#include <QString>

#include <map>

class PgConnection;
class SqlConnection;

// Copies the shop's rows between a SQLite file and a PostgreSQL server, keeping every id, and
// checks the two sides against each other. Both must hold the current schema; the caller
// holds the transactions, so that a copy is kept whole or not at all.
class ShopCopy
{
public:
    // What is compared after a copy: each table's rows, and the sums a shop's books rest on.
    struct Totals
    {
        std::map<QString, qint64> rows;
        qint64 stock = 0; // products.stock_quantity, in thousandths
        qint64 quantity = 0; // invoice_items.quantity, in thousandths
        double sales = 0; // invoices.total
        double cgst = 0;
        double sgst = 0;
        double igst = 0;
        double lines = 0; // invoice_items.total

        // Counts exactly, money to the paisa (the engines may add in another order).
        bool matches(const Totals &other) const;
        qint64 invoices() const;
        // "invoices 3000 / 2999; sales ₹10.00 / ₹9.00": what differed, this side first.
        QString differenceFrom(const Totals &other) const;
    };

    static Totals totalsOf(SqlConnection &db);
    static Totals totalsOf(PgConnection &db);

    // Inserts every row of `from` into `to`, parents first.
    static void copy(SqlConnection &from, PgConnection &to);
    static void copy(PgConnection &from, SqlConnection &to);

    // The server's next ids follow the largest copied ones.
    static void resetIdentities(PgConnection &db);

    // Parents before the rows that refer to them.
    static const QStringList &tables();
};

// A copy whose two sides did not match: nothing was kept.
class CopyMismatchError : public AppError
{
public:
    explicit CopyMismatchError(const QString &difference);
};
