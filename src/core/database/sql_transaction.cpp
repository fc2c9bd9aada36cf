#include "core/database/sql_transaction.h"

#include "core/database/sql_connection.h"

#include <sqlite3.h>

SqlTransaction::SqlTransaction(SqlConnection &connection, Mode mode)
    : _connection(connection)
{
    switch (mode) {
    case Mode::Deferred:
        _connection.exec(QStringLiteral("BEGIN DEFERRED"));
        break;
    case Mode::Immediate:
        _connection.exec(QStringLiteral("BEGIN IMMEDIATE"));
        break;
    case Mode::Exclusive:
        _connection.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        break;
    }
}

SqlTransaction::~SqlTransaction()
{
    // A failed statement may already have ended the transaction; only roll back an open one.
    if (!_done && !sqlite3_get_autocommit(_connection.handle()))
        sqlite3_exec(_connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqlTransaction::commit()
{
    _connection.exec(QStringLiteral("COMMIT"));
    _done = true;
}
