#pragma once

class SqlConnection;

// Begins a transaction; rolls it back on destruction unless commit() ran.
class SqlTransaction
{
public:
    enum class Mode { Deferred, Immediate, Exclusive };

    explicit SqlTransaction(SqlConnection &connection, Mode mode = Mode::Immediate);
    ~SqlTransaction();

    SqlTransaction(const SqlTransaction &) = delete;
    SqlTransaction &operator=(const SqlTransaction &) = delete;

    void commit();

private:
    SqlConnection &_connection;
    bool _done = false;
};
