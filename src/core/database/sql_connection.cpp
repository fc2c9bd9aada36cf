#include "core/database/sql_connection.h"

#include "core/database/sql_error.h"

#include <QStringList>
#include <QUrl>

#include <sqlite3.h>

#include <cmath>

SqlQuery::SqlQuery(SqlStatement *statement, std::unique_ptr<SqlStatement> temporary)
    : _statement(statement)
    , _temporary(std::move(temporary))
{
    _statement->inUse = true;
}

SqlQuery::SqlQuery(SqlQuery &&other) noexcept
    : _statement(std::exchange(other._statement, nullptr))
    , _temporary(std::move(other._temporary))
{
}

SqlQuery::~SqlQuery()
{
    if (!_statement)
        return;
    _statement->reset();
    _statement->inUse = false;
}

std::unique_ptr<SqlConnection> SqlConnection::open(const QString &path, Mode mode)
{
    sqlite3 *db = nullptr;
    int rc = SQLITE_OK;
    if (mode == Mode::ReadWrite) {
        rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    } else {
        // As a URI, so "mode=ro" holds whatever characters the path has.
        const QByteArray uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toUtf8() + "?mode=ro";
        rc = sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
            sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
            sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
            sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
        }
    }
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw SqlError(rc, message);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    return std::unique_ptr<SqlConnection>(new SqlConnection(db));
}

SqlConnection::SqlConnection(sqlite3 *db)
    : _db(db)
{
}

SqlConnection::~SqlConnection()
{
    _statements.clear(); // finalised before the connection closes
    sqlite3_close_v2(_db);
}

SqlQuery SqlConnection::prepare(const QString &sql, const std::vector<SqlValue> &params)
{
    auto it = _statements.find(sql);
    if (it == _statements.end())
        it = _statements.emplace(sql, std::make_unique<SqlStatement>(_db, sql.toUtf8())).first;
    std::unique_ptr<SqlStatement> temporary;
    SqlStatement *statement = it->second.get();
    if (statement->inUse) {
        // The same SQL inside its own run (a nested read): a statement of its own.
        temporary = std::make_unique<SqlStatement>(_db, sql.toUtf8());
        statement = temporary.get();
    }
    SqlQuery query(statement, std::move(temporary));
    query->bind(params);
    return query;
}

void SqlConnection::exec(const QString &sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
        throw SqlError(sqlite3_extended_errcode(_db), message);
    }
}

std::vector<Row> SqlConnection::query(const QString &sql, const std::vector<SqlValue> &params)
{
    std::vector<Row> rows;
    forEach(sql, params, [&rows](const Row &row) { rows.push_back(row); });
    return rows;
}

void SqlConnection::read(const QString &sql, const std::vector<SqlValue> &params,
                         const std::function<void(RowCursor &)> &use)
{
    SqlQuery statement = prepare(sql, params);
    use(*statement);
}

void SqlConnection::forEach(const QString &sql, const std::vector<SqlValue> &params,
                            const std::function<void(const Row &)> &visit)
{
    SqlQuery statement = prepare(sql, params);
    while (statement->step())
        visit(statement->row());
}

qint64 SqlConnection::execute(const QString &sql, const std::vector<SqlValue> &params)
{
    SqlQuery statement = prepare(sql, params);
    while (statement->step()) { }
    return sqlite3_changes64(_db);
}

qint64 SqlConnection::insert(const QString &table, const Row &values, bool replace)
{
    QStringList columns;
    QStringList marks;
    QStringList updates;
    std::vector<SqlValue> params;
    for (const auto &[column, value] : values.cells()) {
        columns << column;
        marks << QStringLiteral("?");
        params.push_back(value);
        if (column != QLatin1String("id"))
            updates << column + QStringLiteral(" = excluded.") + column;
    }
    QString sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QLatin1Char(','))
        + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    // As the server does: the row of that id keeps the columns not given.
    if (replace && !updates.isEmpty())
        sql += QStringLiteral(" ON CONFLICT (id) DO UPDATE SET ") + updates.join(QStringLiteral(", "));
    execute(sql, params);
    return sqlite3_last_insert_rowid(_db);
}

void SqlConnection::begin(TransactionMode mode)
{
    switch (mode) {
    case TransactionMode::Deferred:
    case TransactionMode::Snapshot:
        exec(QStringLiteral("BEGIN DEFERRED"));
        break;
    case TransactionMode::Immediate:
        exec(QStringLiteral("BEGIN IMMEDIATE"));
        break;
    case TransactionMode::Exclusive:
        exec(QStringLiteral("BEGIN EXCLUSIVE"));
        break;
    }
}

void SqlConnection::commit()
{
    exec(QStringLiteral("COMMIT"));
}

void SqlConnection::rollback() noexcept
{
    // A failed statement may already have ended the transaction; only roll back an open one.
    if (!sqlite3_get_autocommit(_db))
        sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqlConnection::holdLock(const QString &)
{
    // The file's write lock, held by the transaction, already lets one writer in at a time.
}

qint64 SqlConnection::lastInsertId() const
{
    return sqlite3_last_insert_rowid(_db);
}

int SqlConnection::userVersion()
{
    const auto rows = query(QStringLiteral("PRAGMA user_version"));
    return rows.empty() ? 0 : int(rows.front().integer(QStringLiteral("user_version")));
}

void SqlConnection::setUserVersion(int version)
{
    exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

bool SqlConnection::isReadOnly() const
{
    return sqlite3_db_readonly(_db, "main") == 1;
}
