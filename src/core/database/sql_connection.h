#pragma once

#include "core/database/database.h"
#include "core/database/sql_statement.h"

#include <QHashFunctions>
#include <QString>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

struct sqlite3;

// A statement lent out by its connection for one run; reset and handed back when it goes.
class SqlQuery
{
public:
    SqlQuery(SqlStatement *statement, std::unique_ptr<SqlStatement> temporary);
    ~SqlQuery();
    SqlQuery(SqlQuery &&other) noexcept;
    SqlQuery(const SqlQuery &) = delete;
    SqlQuery &operator=(const SqlQuery &) = delete;
    SqlQuery &operator=(SqlQuery &&) = delete;

    SqlStatement &operator*() const { return *_statement; }
    SqlStatement *operator->() const { return _statement; }

private:
    SqlStatement *_statement;
    std::unique_ptr<SqlStatement> _temporary; // when the cached one was busy
};

// Owns one SQLite connection. Every statement binds its parameters; failures throw SqlError.
class SqlConnection final : public Database
{
public:
    enum class Mode {
        ReadWrite, // created when missing
        // An outside file, only looked at: read-only, and nothing it holds runs (no triggers,
        // no views, no untrusted schema functions).
        ReadOnlyUntrusted,
    };

    // Opens a database file. Throws SqlError with SQLite's code and message.
    static std::unique_ptr<SqlConnection> open(const QString &path, Mode mode = Mode::ReadWrite);
    ~SqlConnection() override;

    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    void exec(const QString &sql) override;
    // The statement for this SQL, prepared once per connection and reused, with the
    // parameters bound. Step it and read its columns by index.
    SqlQuery prepare(const QString &sql, const std::vector<SqlValue> &params = {});
    std::vector<Row> query(const QString &sql, const std::vector<SqlValue> &params = {}) override;
    void read(const QString &sql, const std::vector<SqlValue> &params,
              const std::function<void(RowCursor &)> &use) override;
    // Runs one statement and hands each row to the visitor without keeping them.
    void forEach(const QString &sql, const std::vector<SqlValue> &params,
                 const std::function<void(const Row &)> &visit);
    qint64 execute(const QString &sql, const std::vector<SqlValue> &params = {}) override;
    qint64 insert(const QString &table, const Row &values, bool replace = false) override;

    void begin(TransactionMode mode) override;
    void commit() override;
    void rollback() noexcept override;
    void holdLock(const QString &name) override;

    // The row id of the last successful INSERT on this connection.
    qint64 lastInsertId() const;

    int userVersion();
    void setUserVersion(int version);
    bool isReadOnly() const;

    sqlite3 *handle() const { return _db; }

private:
    explicit SqlConnection(sqlite3 *db);

    sqlite3 *_db;
    std::unordered_map<QString, std::unique_ptr<SqlStatement>> _statements;
};
