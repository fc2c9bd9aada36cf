#pragma once

#include "core/database/database.h"

#include <QByteArrayView>
#include <QString>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A prepared SQLite statement, kept by its connection and reused: parameters are bound by
// position, rows read as a RowCursor.
class SqlStatement final : public RowCursor
{
public:
    SqlStatement(sqlite3 *db, const QByteArray &sql);
    ~SqlStatement() override;
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    void bind(const std::vector<SqlValue> &params);
    void bind(int index, const SqlValue &value); // 1-based, as SQLite counts
    // Throws SqlError on failure.
    bool step() override;
    // Ready for the next run: rows dropped, bindings cleared.
    void reset();

    const std::vector<QString> &columnNames() override;

    bool isNull(int column) const override;
    qint64 integer(int column) const override;
    double real(int column) const override;
    double decimal(int column) const override;
    QByteArrayView utf8(int column) const override;
    SqlValue value(int column) const override;

    bool inUse = false;

private:
    [[noreturn]] void fail(int code) const;
    [[noreturn]] void wrongKind(int column, const char *wanted) const;

    sqlite3 *_db;
    sqlite3_stmt *_stmt = nullptr;
    std::vector<QString> _names;
};
