#include "core/database/sql_transaction.h"

SqlTransaction::SqlTransaction(Database &connection, Mode mode)
    : _connection(connection)
{
    _connection.begin(mode);
}

SqlTransaction::~SqlTransaction()
{
    if (!_done)
        _connection.rollback();
}

void SqlTransaction::commit()
{
    _connection.commit();
    _done = true;
}
