#pragma once

#include "core/database/row.h"
#include "core/errors/app_error.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <vector>

// A failure reported by the engine that holds the shop's data, with what kind of failure it
// was, whichever engine it came from.
class DatabaseError : public AppError
{
public:
    enum class Kind {
        Other,
        UniqueTaken, // a unique value (a barcode, an invoice number) is already there
        StillReferenced, // a row others refer to (a product that was sold)
        ConnectionLost, // the shop server could not be reached, or the connection broke
    };

    DatabaseError(Kind kind, const QString &message)
        : AppError(message)
        , _kind(kind)
    {
    }
    Kind kind() const { return _kind; }

private:
    Kind _kind;
};

// The rows of one statement, read one at a time; columns by index (a name is resolved to its
// index once, with column()). The typed readers are strict: a value of another kind throws
// RowError.
class RowCursor
{
public:
    virtual ~RowCursor() = default;

    // Steps once; true while a row is available.
    virtual bool step() = 0;

    virtual const std::vector<QString> &columnNames() = 0;
    int columnCount() { return int(columnNames().size()); }
    // The index of a named column; throws RowError when the statement has none.
    int column(const QString &name);

    virtual bool isNull(int column) const = 0;
    virtual qint64 integer(int column) const = 0;
    // Accepts an integer too, as SQLite hands back whole REAL values stored by others.
    virtual double real(int column) const = 0;
    // Only a decimal number: for REAL columns whose whole values must still be decimals.
    virtual double decimal(int column) const = 0;
    // The text's UTF-8 bytes, valid until the next step.
    virtual QByteArrayView utf8(int column) const = 0;
    QString text(int column) const { return QString::fromUtf8(utf8(column)); }
    virtual SqlValue value(int column) const = 0;
    // The current row as a map, in column order.
    Row row();
};

// One connection to the shop's data, on whichever engine holds it: the counter's SQLite
// file or the shop's PostgreSQL server. Statements are written once for both, with `?` for
// their parameters; every parameter is bound, never pasted into the text.
class Database
{
public:
    enum class TransactionMode {
        Deferred, // reads first; on SQLite, the write lock is taken at the first write
        Immediate, // writes: on SQLite, the write lock is taken at once
        Exclusive, // on SQLite, no other connection may even read
        // Reads only, every one of them seeing one moment while others go on writing (on the
        // server, REPEATABLE READ, READ ONLY; on SQLite, a deferred transaction).
        Snapshot,
    };

    virtual ~Database() = default;

    // Runs statements that take no parameters and return nothing (may be several).
    virtual void exec(const QString &sql) = 0;
    // Runs one statement and returns every row.
    virtual std::vector<Row> query(const QString &sql, const std::vector<SqlValue> &params = {}) = 0;
    // Runs one statement and hands its rows to `use` as a cursor, without keeping them: for
    // long lists.
    virtual void read(const QString &sql, const std::vector<SqlValue> &params,
                      const std::function<void(RowCursor &)> &use) = 0;
    // Runs one statement and returns the number of rows it changed.
    virtual qint64 execute(const QString &sql, const std::vector<SqlValue> &params = {}) = 0;
    // INSERT INTO table (columns of values) VALUES (...); returns the new row's id. With
    // `replace`, a row of the same id takes these values, keeping its other columns.
    virtual qint64 insert(const QString &table, const Row &values, bool replace = false) = 0;
    // UPDATE table SET columns of values WHERE where; returns the rows changed.
    qint64 update(const QString &table, const Row &values, const QString &where,
                  const std::vector<SqlValue> &whereArgs);

    virtual void begin(TransactionMode mode) = 0;
    virtual void commit() = 0;
    // Ends an open transaction, if any, keeping nothing of it; never throws.
    virtual void rollback() noexcept = 0;
    // Inside a transaction: waits for, then holds until the transaction ends, the lock named
    // `name`, so that writers of one thing (a numbering series) take turns instead of meeting
    // at a unique index and starting again. On the file a write transaction already holds the
    // whole file, so this waits for nothing there.
    virtual void holdLock(const QString &name) = 0;
};
