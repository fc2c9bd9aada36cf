#pragma once

#include "core/database/database.h"

// Begins a transaction; rolls it back on destruction unless commit() ran.
class SqlTransaction
{
public:
    using Mode = Database::TransactionMode;

    explicit SqlTransaction(Database &connection, Mode mode = Mode::Immediate);
    ~SqlTransaction();

    SqlTransaction(const SqlTransaction &) = delete;
    SqlTransaction &operator=(const SqlTransaction &) = delete;

    void commit();

private:
    Database &_connection;
    bool _done = false;
};
