#include "core/database/sql_connection.h"

#include "core/database/sql_error.h"

#include <QStringList>

#include <sqlite3.h>

#include <cmath>

namespace {

[[noreturn]] void fail(sqlite3 *db, int code)
{
    const char *message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    const int extended = db ? sqlite3_extended_errcode(db) : code;
    throw SqlError(extended, QString::fromUtf8(message));
}

// A prepared statement that finalises itself.
class Statement
{
public:
    Statement(sqlite3 *db, const QString &sql)
        : _db(db)
    {
        const QByteArray utf8 = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &_stmt, nullptr);
        if (rc != SQLITE_OK)
            fail(db, rc);
    }
    ~Statement() { sqlite3_finalize(_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void bind(const std::vector<SqlValue> &params)
    {
        for (int i = 0; i < int(params.size()); ++i)
            bindOne(i + 1, params[size_t(i)]);
    }

    void bindOne(int index, const SqlValue &value)
    {
        int rc = SQLITE_OK;
        if (const auto *i = std::get_if<qint64>(&value)) {
            rc = sqlite3_bind_int64(_stmt, index, *i);
        } else if (const auto *d = std::get_if<double>(&value)) {
            // SQLite would store a NaN as NULL; refuse it instead of losing the value.
            if (!std::isfinite(*d))
                throw SqlError(SQLITE_MISMATCH, QStringLiteral("A number that is not finite cannot be stored"));
            rc = sqlite3_bind_double(_stmt, index, *d);
        } else if (const auto *s = std::get_if<QString>(&value)) {
            const QByteArray utf8 = s->toUtf8();
            rc = sqlite3_bind_text64(_stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        } else {
            rc = sqlite3_bind_null(_stmt, index);
        }
        if (rc != SQLITE_OK)
            fail(_db, rc);
    }

    // Steps once; true while a row is available.
    bool step()
    {
        const int rc = sqlite3_step(_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        fail(_db, rc);
    }

    const std::vector<QString> &names()
    {
        if (_names.empty()) {
            const int count = sqlite3_column_count(_stmt);
            _names.reserve(size_t(count));
            for (int i = 0; i < count; ++i)
                _names.push_back(QString::fromUtf8(sqlite3_column_name(_stmt, i)));
        }
        return _names;
    }

    Row row()
    {
        const auto &columns = names();
        Row result;
        for (int i = 0; i < int(columns.size()); ++i) {
            SqlValue value;
            switch (sqlite3_column_type(_stmt, i)) {
            case SQLITE_INTEGER:
                value = qint64(sqlite3_column_int64(_stmt, i));
                break;
            case SQLITE_FLOAT:
                value = sqlite3_column_double(_stmt, i);
                break;
            case SQLITE_NULL:
                break;
            default: {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(_stmt, i));
                value = QString::fromUtf8(text, sqlite3_column_bytes(_stmt, i));
                break;
            }
            }
            result.set(columns[size_t(i)], std::move(value));
        }
        return result;
    }

private:
    sqlite3 *_db;
    sqlite3_stmt *_stmt = nullptr;
    std::vector<QString> _names;
};

} // namespace

std::unique_ptr<SqlConnection> SqlConnection::open(const QString &path)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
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
    sqlite3_close_v2(_db);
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

void SqlConnection::forEach(const QString &sql, const std::vector<SqlValue> &params,
                            const std::function<void(const Row &)> &visit)
{
    Statement statement(_db, sql);
    statement.bind(params);
    while (statement.step())
        visit(statement.row());
}

qint64 SqlConnection::execute(const QString &sql, const std::vector<SqlValue> &params)
{
    Statement statement(_db, sql);
    statement.bind(params);
    while (statement.step()) { }
    return sqlite3_changes64(_db);
}

qint64 SqlConnection::insert(const QString &table, const Row &values, const QString &conflict)
{
    QStringList columns;
    QStringList marks;
    std::vector<SqlValue> params;
    for (const auto &[column, value] : values.cells()) {
        columns << column;
        marks << QStringLiteral("?");
        params.push_back(value);
    }
    const QString verb = conflict.isEmpty() ? QStringLiteral("INSERT") : QStringLiteral("INSERT OR ") + conflict;
    execute(verb + QStringLiteral(" INTO ") + table + QStringLiteral(" (") + columns.join(QLatin1Char(','))
                + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
            params);
    return sqlite3_last_insert_rowid(_db);
}

qint64 SqlConnection::update(const QString &table, const Row &values, const QString &where,
                             const std::vector<SqlValue> &whereArgs)
{
    QStringList assignments;
    std::vector<SqlValue> params;
    for (const auto &[column, value] : values.cells()) {
        assignments << column + QStringLiteral(" = ?");
        params.push_back(value);
    }
    params.insert(params.end(), whereArgs.begin(), whereArgs.end());
    return execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + assignments.join(QStringLiteral(", "))
                       + QStringLiteral(" WHERE ") + where,
                   params);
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
