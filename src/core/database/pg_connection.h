#pragma once

#include "core/database/row.h"
#include "core/errors/app_error.h"

#include <QString>

#include <memory>
#include <vector>

struct pg_conn;

// A failure reported by the shop server, with its SQLSTATE ("23505" for a unique value
// taken, "08006" for a lost connection; empty when the server was never reached).
class PgError : public AppError
{
public:
    PgError(QString sqlState, const QString &message)
        : AppError(message)
        , _sqlState(std::move(sqlState))
    {
    }
    const QString &sqlState() const { return _sqlState; }
    bool isUniqueViolation() const { return _sqlState == QLatin1String("23505"); }
    // The connection itself failed (class 08), or the server was never reached.
    bool isConnectionLost() const { return _sqlState.isEmpty() || _sqlState.startsWith(QLatin1String("08")); }

private:
    QString _sqlState;
};

// Owns one connection to a PostgreSQL server through libpq. Statements are written with `?`
// for their parameters, as the SQLite ones are, and every parameter is bound, never pasted
// into the text. Rows come back with the same kinds of values SQLite gives: integers, doubles
// (exact: the server sends the shortest text that reads back to the same double), text and
// bytes.
class PgConnection
{
public:
    // `uri` is a libpq connection URI (postgresql://user@host:port/database). The password, if
    // any, is passed apart from it so that it is never written down with the address. TLS is
    // used when the server offers it (libpq's sslmode=prefer) unless the address says otherwise.
    static std::unique_ptr<PgConnection> open(const QString &uri, const QString &password = {});
    ~PgConnection();

    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    // Runs statements that take no parameters and return nothing (may be several).
    void exec(const QString &sql);
    // Runs one statement and returns every row.
    std::vector<Row> query(const QString &sql, const std::vector<SqlValue> &params = {});
    // Runs one statement and returns the number of rows it changed.
    qint64 execute(const QString &sql, const std::vector<SqlValue> &params = {});

    bool usesTls() const;
    // host:port/database, for messages.
    QString where() const;

    // `?` placeholders numbered as PostgreSQL writes them ($1, $2, ...); quoted text and
    // identifiers are left as they are.
    static QString numbered(const QString &sql);

private:
    explicit PgConnection(pg_conn *connection);

    pg_conn *_connection;
};

// Begins a transaction on the server; rolls it back on destruction unless commit() ran.
class PgTransaction
{
public:
    // `begin` may name an isolation level: "BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY".
    explicit PgTransaction(PgConnection &connection, const QString &begin = QStringLiteral("BEGIN"));
    ~PgTransaction();

    PgTransaction(const PgTransaction &) = delete;
    PgTransaction &operator=(const PgTransaction &) = delete;

    void commit();

private:
    PgConnection &_connection;
    bool _done = false;
};
