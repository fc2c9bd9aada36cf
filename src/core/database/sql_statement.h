#pragma once

#include "core/database/row.h"

#include <QByteArrayView>
#include <QString>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A prepared statement, kept by its connection and reused: parameters are bound by
// position, columns read by index (a name is resolved to its index once, with column()).
// The typed readers are strict: a value of another kind throws RowError.
class SqlStatement
{
public:
    SqlStatement(sqlite3 *db, const QByteArray &sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    void bind(const std::vector<SqlValue> &params);
    void bind(int index, const SqlValue &value); // 1-based, as SQLite counts
    // Steps once; true while a row is available. Throws SqlError on failure.
    bool step();
    // Ready for the next run: rows dropped, bindings cleared.
    void reset();

    int columnCount() const;
    const std::vector<QString> &columnNames();
    // The index of a named column; throws RowError when the statement has none.
    int column(const QString &name);

    bool isNull(int column) const;
    qint64 integer(int column) const;
    // Accepts an integer too, as SQLite hands back whole REAL values stored by others.
    double real(int column) const;
    // Only a decimal number: for REAL columns whose whole values must still be decimals.
    double decimal(int column) const;
    QString text(int column) const;
    // The text's UTF-8 bytes, valid until the next step.
    QByteArrayView utf8(int column) const;
    SqlValue value(int column) const;
    // The current row as a map, in column order.
    Row row();

    bool inUse = false;

private:
    [[noreturn]] void fail(int code) const;
    [[noreturn]] void wrongKind(int column, const char *wanted) const;

    sqlite3 *_db;
    sqlite3_stmt *_stmt = nullptr;
    std::vector<QString> _names;
};
